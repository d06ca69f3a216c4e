// Start-up for in-process benchmarks: every module reset and a headless
// host whose virtual clock never reaches a limit (reaching one would end
// the benchmark process).
#pragma once

#include <memory>
#include <string>

#include "hosts/headless/headless_host.h"
#include "hosts/options.h"
#include "machine/host.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"
#include "program/control/settings.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"

namespace glw::bench {

// The headless program as start-up leaves it for the command line ("/MONTYPE=7"
// gives the graphics screen, "/MONTYPE=3" the colour text screen), with the
// settings' pattern selected and the menu colours applied.
inline void StartHeadless(const std::string& command_line, int pattern_number = 1, int pace = 250) {
  ResetProgramState();
  hosts::headless::HeadlessOptions options;
  options.limit_seconds = 1e12;
  options.pace = pace;
  machine::InstallHost(std::make_unique<hosts::headless::HeadlessHost>(options));
  g_shared.CommandLine = command_line;
  SetUpDisplay();
  DefaultSettings();
  g_settings.PatternNumber = static_cast<int16_t>(pattern_number);
  ChooseColors(0, g_settings.Foreground, g_settings.Background);
  ChooseColors(4, g_settings.MenuForeground, g_settings.MenuBackground);
}

}  // namespace glw::bench
