// The options menu and the settings form. The menu's entries are rebuilt
// before every showing, so each shows the state its last choice produced;
// a chosen entry is recognised by its text. The form asks for the resident
// time-out and will not take 0 (or no number) for an answer without asking
// whether to go on; declining ends the program unsaved.
#include "program/control/options_menu.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "machine/speaker.h"
#include "program/control/settings.h"
#include "program/display/catalogue.h"
#include "program/display/drawing_state.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"
#include "program/ui/entry_form.h"
#include "program/ui/menu.h"
#include "program/ui/message_box.h"

namespace glw {

const char* const kSettingsFormTitle = "GLIMWEFT(tm) 2.1c -- RESIDENT TIME-OUT";
const char* const kSettingsFormSubtitle =
    "The resident copy pops up after this many seconds with no keyboard activity.";
const char* const kTimeoutLabel = "Number of seconds for TSR timeout";

namespace {

// A number as its decimal digits, without sign or leading blank.
std::string Digits(int value) {
  return std::to_string(std::abs(value));
}

const char* OnOff(bool on) {
  return on ? " (on)" : " (off)";
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::vector<std::string> OptionsEntries() {
  const SettingsRecord& s = g_settings;
  const bool text_pattern = s.PatternNumber < 4;
  std::vector<std::string> entries;
  entries.push_back("Choose Pattern");
  if (text_pattern) entries.push_back("Change Your Character (" + CharacterString() + ")");
  entries.push_back("Slow Down (" + Digits(s.Slowdown) + ")");
  if (s.Slowdown > 0) entries.push_back("Speed Up");
  if (g_shared.ColorDisplay)
    entries.push_back(std::string("Rainbow Scent") + OnOff(s.ColorRange == 15));
  if (text_pattern && g_shared.ColorDisplay) {
    entries.push_back("Barkausen Snivets(" + SignedText(s.Background) + ")");
  }
  entries.push_back(std::string("Tale Fade") + OnOff(s.TaleFade != 0));
  entries.push_back(std::string(33, '-'));
  entries.push_back("Short Cuts");
  if (g_shared.ColorDisplay) entries.push_back("Menu Colors");
  return entries;
}

void ActOnEntry(const std::string& entry) {
  SettingsRecord& s = g_settings;
  if (StartsWith(entry, "Choose Pattern")) {
    PickPattern();
  } else if (StartsWith(entry, "Change Your Character")) {
    s.CharacterIndex = static_cast<int16_t>((s.CharacterIndex + 1) % 10);
  } else if (entry == "Speed Up") {
    SpeedUp();
  } else if (StartsWith(entry, "Slow Down")) {
    SlowDown();
  } else if (StartsWith(entry, "Rainbow Scent")) {
    s.ColorRange = s.ColorRange == 15 ? 7 : 15;
  } else if (StartsWith(entry, "Barkausen Snivets")) {
    // shown for the look of it: nothing changes
  } else if (StartsWith(entry, "Tale Fade")) {
    s.TaleFade = s.TaleFade ? 0 : -1;
  } else if (entry == "Menu Colors") {
    ChooseColors(1, s.MenuForeground, s.MenuBackground);
  } else if (entry == "Short Cuts") {
    ShowShortCuts();
  }
}

}  // namespace

void ShowShortCuts() {
  SettingsRecord& s = g_settings;
  ChooseColors(4, s.MenuForeground, s.MenuBackground);
  std::string message = "         GLIMWEFT(tm) -- SHORT CUT LIST";
  message += "|" + std::string(53, '-');
  message += "|F2 = Change Your Character (" + CharacterString() + ")";
  message += std::string("|F3 = Tale Fade") + (s.TaleFade ? " (on)" : " (off)");
  if (g_shared.ColorDisplay) {
    message += std::string("|F4 = Rainbow Scent") + (s.ColorRange == 15 ? " (on)" : " (off)");
  }
  message += "|F7 = Wipe Out";
  message += "|F8 = Pick Your Pattern";
  message +=
      "||Slowdown constant is (" + std::to_string(s.Slowdown < 0 ? -s.Slowdown : s.Slowdown) + ")";
  message += "|+ = Speed Up";
  message += "|- = Slow Down";
  int answer = 0;
  AskYesNo(message, 1, answer);
}

void OptionsMenu() {
  while (true) {
    std::vector<std::string> entries = OptionsEntries();
    ChooseColors(0, g_settings.MenuForeground, g_settings.MenuBackground);
    int result = -1;
    ShowMenu("GLIMWEFT(tm) OPTIONS MENU", entries, static_cast<int>(entries.size()), result);
    if (result < 0) break;
    ActOnEntry(entries[static_cast<size_t>(result)]);
  }
  // A resident copy leaves the file alone: it keeps the last foreground settings.
  if (g_settings.ResidentMode != -1) SaveSettings();
}

void SettingsForm() {
  SettingsRecord& s = g_settings;
  while (true) {
    std::vector<std::string> values = {Digits(s.TsrTimeout)};
    ChooseColors(0, s.MenuForeground, s.MenuBackground);
    EntryForm(kSettingsFormTitle, kSettingsFormSubtitle, 1, {kTimeoutLabel}, values);
    s.TsrTimeout = RoundHalfEven(TextToNumber(values[0].substr(0, 4)));
    if (s.TsrTimeout != 0) return;
    machine::PlayTone(60, 3);
    int answer = 0;
    AskYesNo("Some information is still incomplete.||Do you wish to continue entering information?",
             2, answer);
    if (answer == 2) {
      g_shared.QuitRequested = -1;
      return;
    }
  }
}

}  // namespace glw
