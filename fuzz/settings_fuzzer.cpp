// Any settings file, then a few thousand pattern steps with what it holds.
//
// Input: one control byte, then the bytes of GLWSETUP.BIN (a valid file is
// 274 bytes; any other length is replaced by defaults as on a real start).
// Control bits 0-1 pick the display (graphics screen, colour text screen,
// "/B" monochrome, graphics again), bit 2 setup mode, bit 3 a start just
// before midnight, so that clock deadlines meet the wrap to 0.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "bounded_host.h"
#include "fuzz_support.h"
#include "program/control/main_sequence.h"
#include "program/control/run_loop.h"
#include "program/control/settings.h"
#include "program/display/drawing_state.h"
#include "program/state/shared_state.h"

namespace {

constexpr int64_t kSteps = 2000;
constexpr int64_t kStartUpPolls = 3000;  // dialogs at start-up get no keys

void WriteSettingsFile(const uint8_t* data, size_t size) {
  int fd = ::open(glw::kSettingsFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1024) return -1;
  glw::fuzz::InScratchDirectory scratch("settings");
  const uint8_t control = data[0];
  WriteSettingsFile(data + 1, size - 1);

  glw::ResetProgramState();
  glw::hosts::headless::HeadlessOptions options;
  if (control & 8) options.start_time_micros = (23LL * 3600 + 59 * 60 + 50) * 1'000'000;
  auto& host = glw::test::InstallBoundedHost(options, kSteps, kStartUpPolls);
  static const char* const kDisplays[] = {"/MONTYPE=7", "/MONTYPE=3", "/B", "/MONTYPE=7"};
  glw::g_shared.CommandLine = kDisplays[control & 3];
  if (control & 4) {
    glw::g_shared.CommandLine += " /S";
    glw::g_shared.SetupMode = -1;
  }

  glw::StartUp();
  // A declined settings form ends a real start here; the patterns still get
  // their run with the loaded values, which is what this target is about.
  glw::g_shared.QuitRequested = 0;
  host.ClearQuit(kSteps, INT64_MAX / 2);
  glw::RunScreenSaver();
  glw::ExitWipe();
  glw::machine::RemoveHost();
  return 0;
}
