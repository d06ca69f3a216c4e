#include "hosts/registry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace glw::hosts {
namespace {

// The module folder of an installation, relative to the program's folder
// ("../lib/glimweft"); set by the build.
#ifndef GLW_INSTALLED_MODULE_FOLDER
#define GLW_INSTALLED_MODULE_FOLDER "../lib/glimweft"
#endif
// The version every module must have been built for (glw_module_version in
// each module); set by the build.
#ifndef GLW_MODULE_VERSION
#define GLW_MODULE_VERSION "unknown"
#endif

struct OpenModule {
  std::string name;
  void* handle = nullptr;
};

struct RegistryState {
  std::vector<OpenModule> modules;                   // opened once, kept for the whole run
  const ResidentLayerSlot* pending_layer = nullptr;  // the chosen host's layer, opened on demand
};
RegistryState g_registry;

// The folder the running program lies in; empty when the kernel does not
// say. Never a guess such as the current directory: whatever lay there
// would be loaded and run.
std::string ProgramFolder() {
  std::array<char, PATH_MAX> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0 || path[0] != '/') return "";
  std::string folder(path.data(), static_cast<size_t>(length));
  const size_t slash = folder.rfind('/');
  return folder.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

void* OpenModuleSymbol(const std::string& file, const std::string& symbol, std::string& error) {
  auto open = std::find_if(g_registry.modules.begin(), g_registry.modules.end(),
                           [&](const OpenModule& m) { return m.name == file; });
  if (open == g_registry.modules.end()) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
      error = "cannot find the module " + file +
              ".so: where this program lies is unknown (/proc/self/exe cannot be read)";
      return nullptr;
    }
    std::string tried;
    void* handle = nullptr;
    for (const char* place : {GLW_INSTALLED_MODULE_FOLDER, kBuildModuleFolder}) {
      const std::string path = folder + "/" + place + "/" + file + ".so";
      if (::access(path.c_str(), F_OK) != 0) {
        tried += (tried.empty() ? "" : " nor ") + path;
        continue;
      }
      // Every symbol is bound now: a module that does not fit this program
      // is refused here rather than failing halfway through a run.
      handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* why = ::dlerror();
        error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
      }
      // Its code is called through this program's own types: one of
      // another version would be called with the wrong layout.
      const auto* version = static_cast<const char*>(::dlsym(handle, "glw_module_version"));
      if (version == nullptr || std::strcmp(version, GLW_MODULE_VERSION) != 0) {
        error = "cannot load " + path + ": it was built for " +
                (version != nullptr ? std::string("GLIMWEFT ") + version
                                    : std::string("another program")) +
                ", not for this GLIMWEFT " GLW_MODULE_VERSION;
        ::dlclose(handle);
        return nullptr;
      }
      break;
    }
    if (handle == nullptr) {
      error = "cannot find the module " + file + ".so (neither " + tried + " exists)";
      return nullptr;
    }
    g_registry.modules.push_back({file, handle});
    open = g_registry.modules.end() - 1;
  }
  void* found = ::dlsym(open->handle, symbol.c_str());
  if (found == nullptr) error = "the module " + file + ".so has no " + symbol;
  return found;
}

namespace {

const ResidentLayerCode* LayerCodeOf(const ResidentLayerSlot& slot, std::string& error) {
  if (slot.code != nullptr) return slot.code;
  return static_cast<const ResidentLayerCode*>(OpenModuleSymbol(
      slot.module, std::string("glw_resident_layer_code_") + slot.entry->name, error));
}

// Stands for a layer whose module cannot be opened: resident mode is
// refused with the module's trouble as the one line for the shell, not
// with the reason of a desktop without a display.
class UnopenedLayer final : public machine::ResidentLayer {
 public:
  explicit UnopenedLayer(std::string why) : why_(std::move(why)) {}
  int16_t FindResidentCopy(int) override { return kRefused; }
  int16_t Install(int, int16_t, int16_t) override { return kRefused; }
  int16_t WaitForPopUp(uint16_t, bool) override { return kRefused; }
  void PopDown() override {}
  int16_t Unload() override { return kRefused; }
  std::string RefusalReason() const override { return why_; }

 private:
  static constexpr int16_t kRefused = 4;  // as for a desktop the layer cannot serve
  std::string why_;
};

std::unique_ptr<machine::ResidentLayer> MakeLayerFromModule() {
  const ResidentLayerSlot* slot = g_registry.pending_layer;
  if (slot == nullptr) return nullptr;
  std::string error;
  const ResidentLayerCode* code = LayerCodeOf(*slot, error);
  if (code == nullptr) return std::make_unique<UnopenedLayer>(error);
  return code->make();
}

}  // namespace

const HostCode* CodeOf(const HostEntry& host, std::string& error) {
  for (const HostSlot& slot : HostSlots()) {
    if (slot.entry != &host) continue;
    if (slot.code != nullptr) return slot.code;
    const void* code = OpenModuleSymbol(std::string("host-") + slot.module,
                                        std::string("glw_host_code_") + slot.module, error);
    if (code == nullptr) error = std::string("the ") + host.name + " host: " + error;
    return static_cast<const HostCode*>(code);
  }
  error = std::string("this build has no code for the ") + host.name + " host";
  return nullptr;
}

std::unique_ptr<machine::Host> MakeHost(const HostEntry& host, const PlatformOptions& options,
                                        std::string& error) {
  const HostCode* code = CodeOf(host, error);
  return code != nullptr ? code->make(options, error) : nullptr;
}

const HostEntry* FindHost(std::string_view name) {
  for (const HostEntry* host : Hosts()) {
    if (name == host->name) return host;
  }
  return nullptr;
}

const HostEntry* ChooseHost(const PlatformOptions& options) {
  if (options.foreign_window) {
    for (const HostEntry* host : Hosts()) {
      if (host->draws_into_foreign_window) return host;
    }
    return nullptr;
  }
  if (!options.host.empty()) return FindHost(options.host);
  // An option that several hosts share leaves the choice to these rules
  // among them.
  auto offered = [&](const HostEntry* host) {
    return options.host_choices.empty() ||
           std::find(options.host_choices.begin(), options.host_choices.end(), host->name) !=
               options.host_choices.end();
  };
  for (const HostEntry* host : Hosts()) {
    if (offered(host) && host->takes_over != nullptr && host->takes_over(options)) return host;
  }
  std::vector<const HostEntry*> candidates;
  for (const HostEntry* host : Hosts()) {
    if (host->auto_order > 0 && offered(host)) candidates.push_back(host);
  }
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const HostEntry* a, const HostEntry* b) { return a->auto_order < b->auto_order; });
  for (const HostEntry* host : candidates) {
    if (host->might_be_usable != nullptr && !host->might_be_usable()) continue;
    std::string error;
    const HostCode* code = CodeOf(*host, error);
    if (code == nullptr) {
      machine::WriteErrorLine(error);  // a broken installation: the next host is tried
      continue;
    }
    if (code->usable_here == nullptr || code->usable_here()) return host;
  }
  // None is usable: the first offered says why it cannot open.
  if (!options.host_choices.empty()) return FindHost(options.host_choices.front());
  return nullptr;
}

int PopUpResidentCopy(int number) {
  for (const ResidentLayerEntry* layer : ResidentLayers()) {
    if (layer->pop_up != nullptr && layer->serves_here != nullptr && layer->serves_here()) {
      return layer->pop_up(number);
    }
  }
  machine::WriteErrorLine("--pop-up: this build has no resident layer for the desktop here");
  return 1;
}

std::string ResidentLayerRefusal(const HostEntry& host) {
  for (const ResidentLayerEntry* layer : ResidentLayers()) {
    if (std::strcmp(layer->name, host.resident_layer) != 0) continue;
    if (layer->serves_here != nullptr && !layer->serves_here()) return layer->not_here;
  }
  return "";
}

machine::ResidentLayerFactory ResidentLayerFor(const HostEntry& host) {
  for (const ResidentLayerSlot& slot : ResidentLayerSlots()) {
    if (std::strcmp(slot.entry->name, host.resident_layer) != 0) continue;
    if (slot.code != nullptr) return slot.code->make;
    g_registry.pending_layer = &slot;
    return MakeLayerFromModule;
  }
  return nullptr;
}

std::string HostNames() {
  std::string names;
  for (const HostEntry* host : Hosts()) {
    if (!names.empty()) names += ' ';
    names += host->name;
  }
  return names;
}

}  // namespace glw::hosts
