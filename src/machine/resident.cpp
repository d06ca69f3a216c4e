// The seven resident operations over the chosen ResidentLayer. What does not
// depend on the machine lives here: recording the identification and hot
// key, the swap-file test, the refusal to install with nothing that could
// ever pop the program up, and the video-mode switch.
#include "machine/resident.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "machine/host.h"
#include "machine/resident_layer.h"
#include "machine/screen.h"

namespace glw::machine {

ResidentState g_resident;

namespace {

// Set once by the executable; survives ResetResidentState on purpose.
ResidentLayerFactory g_layer_factory = nullptr;

constexpr size_t kStoredIdLength = 16;
constexpr size_t kLongestSwapFileName = 65;
constexpr int16_t kNothingToWaitFor = 8;
// What a pop-up reports as the interrupted program's video mode: a desktop
// counts as the 80-column colour text screen.
constexpr int16_t kDesktopVideoMode = 3;

// The layer for this run, chosen at the first operation. Null when the
// platform offers none.
ResidentLayer* Layer() {
  if (!g_resident.layer_chosen) {
    g_resident.layer_chosen = true;
    if (g_layer_factory) g_resident.layer = g_layer_factory();
  }
  return g_resident.layer.get();
}

int16_t ErrorStatus(int error) {
  return static_cast<int16_t>(error != 0 ? error : -1);
}

}  // namespace

void ResetResidentState() {
  g_resident = ResidentState{};
}

void RegisterResidentLayer(ResidentLayerFactory factory) {
  g_layer_factory = factory;
}

void UseResidentLayer(std::shared_ptr<ResidentLayer> layer) {
  g_resident.layer = std::move(layer);
  g_resident.layer_chosen = true;
}

void SrSetId(std::string_view id, int number, int16_t& status) {
  g_resident.id = std::string(id.substr(0, kStoredIdLength));
  g_resident.id_number = static_cast<int16_t>(number);
  ResidentLayer* layer = Layer();
  status = layer ? layer->FindResidentCopy(g_resident.id_number) : 0;
}

void SrSetSwapFile(std::string_view name, int16_t& status) {
  status = 0;
  g_resident.keep_screens = false;
  if (name.empty()) return;
  if (name.size() > kLongestSwapFileName) {
    status = -1;
    return;
  }
  // The test must not touch a file that is already there.
  std::string path(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    status = ErrorStatus(errno);
    return;
  }
  if (::close(fd) != 0) {
    status = ErrorStatus(errno);
    ::unlink(path.c_str());
    return;
  }
  if (::unlink(path.c_str()) != 0) {
    status = ErrorStatus(errno);
    return;
  }
  g_resident.keep_screens = true;
}

void SrEnableMouse() {
  g_resident.mouse_counts = true;
}

void SrSetTimeout(int ticks) {
  g_resident.timeout_ticks = static_cast<uint16_t>(ticks);
}

void SrPopDown(int16_t& scan, int16_t& mask, int16_t& status) {
  ResidentLayer* layer = Layer();
  if (!g_resident.installed) {
    if (scan == 0 && mask == 0 && g_resident.timeout_ticks == 0) {
      status = kNothingToWaitFor;
      return;
    }
    if (!layer) {
      status = kCannotInstall;
      return;
    }
    status = layer->Install(g_resident.id_number, scan, mask);
    if (status != 0) return;
    g_resident.installed = true;
    g_resident.hot_key_scan = scan;
    g_resident.hot_key_mask = mask;
  } else {
    layer->PopDown();
  }
  status = 0;
  mask = layer->WaitForPopUp(g_resident.timeout_ticks, g_resident.mouse_counts);
  scan = kDesktopVideoMode;
}

void SrSetVideoMode(int mode) {
  int low = mode & 0xFF;
  if (low == 18) {
    EnterGraphicsScreen();
  } else if (low <= 3 || low == 7) {
    EnterTextScreen(25, low);
  } else {
    return;  // no screen of this machine matches the mode
  }
  TheHost().VideoModeChanged();
}

std::string ResidentRefusalReason() {
  ResidentLayer* layer = Layer();
  return layer ? layer->RefusalReason() : std::string();
}

void SrUnload(int16_t& status) {
  ResidentLayer* layer = Layer();
  if (!layer || !g_resident.installed) ExitProgram(0);
  status = layer->Unload();
}

}  // namespace glw::machine
