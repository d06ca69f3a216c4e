#include "hosts/registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glw::platform {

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
    if (host->usable_here == nullptr || host->usable_here()) return host;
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
  WriteErrorLine("--pop-up: this build has no resident layer for the desktop here");
  return 1;
}

std::string ResidentLayerRefusal(const HostEntry& host) {
  for (const ResidentLayerEntry* layer : ResidentLayers()) {
    if (std::strcmp(layer->name, host.resident_layer) != 0) continue;
    if (layer->serves_here != nullptr && !layer->serves_here()) return layer->not_here;
  }
  return "";
}

ResidentLayerFactory ResidentLayerFor(const HostEntry& host) {
  for (const ResidentLayerEntry* layer : ResidentLayers()) {
    if (std::strcmp(layer->name, host.resident_layer) == 0) return layer->make;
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

}  // namespace glw::platform
