/*
 * Drives the patterns until a key that is no short-cut arrives or a quit is requested. Each turn
 * handles input first, then a due wipe, then draws, so changed settings and restart requests reach
 * that same turn's step. LastKey, QuitRequested and RestartPattern in g_shared carry the results
 * between turns and callers.
 */
#include "program/control/run_loop.h"

#include "machine/clock.h"
#include "machine/host.h"
#include "machine/screen.h"
#include "program/control/options_menu.h"
#include "program/display/catalogue.h"
#include "program/display/drawing_state.h"
#include "program/state/settings_record.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"
#include "program/ui/keys.h"

namespace glw {

RunLoopState g_run_loop;

namespace {

// Acts on a short-cut key; returns false for any other key.
bool ActOnShortCut(int16_t key) {
  SettingsRecord& s = g_settings;
  switch (key) {
    case key::kF1:
      OptionsMenu();
      // The menu chose its own colours, so the pattern's are put back, unless the program is
      // quitting.
      if (g_shared.QuitRequested != -1) ChooseColors(4, s.Foreground, s.Background);
      g_shared.RestartPattern = -1;
      return true;
    case key::kF2:
      // The index stays within 0 to 9: after 9 comes 0.
      s.CharacterIndex = static_cast<int16_t>((s.CharacterIndex + 1) % 10);
      CharacterString();
      return true;
    case key::kF3:
      if (s.TaleFade) {
        s.TaleFade = 0;
      } else {
        s.TaleFade = -1;
        ChooseColors(4, s.Foreground, s.Background);
      }
      g_shared.RestartPattern = -1;
      return true;
    case key::kF4:
      s.ColorRange = s.ColorRange == 15 ? 7 : 15;
      return true;
    case key::kF7:
      machine::ClearScreen();
      g_shared.RestartPattern = -1;
      return true;
    case key::kF8:
      PickPattern();
      g_shared.RestartPattern = -1;
      return true;
    case key::kPgUp:
      SlowDown();
      return true;
    case key::kPgDn:
      SpeedUp();
      return true;
    default:
      return false;
  }
}

}  // namespace

void RunScreenSaver() {
  g_shared.RestartPattern = -1;
  // With 0 here, the first turn wipes as soon as the clock reads above 0.
  g_run_loop.NextWipe = 0;
  do {
    RunLoopTurn();
  } while (g_shared.LastKey == 0 && g_shared.QuitRequested == 0);
}

void RunLoopTurn() {
  ReadKey(g_shared.LastKey);
  // A handled short-cut is zeroed to keep the loop running; another key stays in LastKey, where
  // RunResident looks for Esc.
  if (g_shared.LastKey != 0 && ActOnShortCut(g_shared.LastKey)) g_shared.LastKey = 0;
  if (machine::ClockSeconds() > g_run_loop.NextWipe) {
    g_run_loop.NextWipe = machine::ClockSeconds() + kWipeIntervalSeconds;
    machine::ClearScreen();
    g_shared.RestartPattern = -1;
  }
  PatternStep();
  // Cleared only after the step, so that each request reaches one PatternStep.
  g_shared.RestartPattern = 0;
  if (machine::TheHost().QuitSignalled()) g_shared.QuitRequested = -1;
}

}  // namespace glw
