// The options menu and the settings form, in process (entries, actions,
// values, the save on closing) and in whole runs of the program (the first
// start, setup mode, F1 in the run loop, a declined form).
#include "program/control/options_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "common/text.h"
#include "dialog_fixture.h"
#include "program/control/run_loop.h"
#include "program/control/settings.h"

namespace glw {
namespace {

using test::Display;
using test::Repeat;
using test::Row;

// Records are compared through their encoded form, so one check covers whatever the settings file
// would hold, and the same string can be set against the bytes read back from disk.
std::string Bytes(const SettingsRecord& record) {
  SettingsBytes bytes = EncodeSettings(record);
  return std::string(bytes.begin(), bytes.end());
}

class OptionsMenuTest : public test::DialogTest {
 protected:
  // The entries on the menu page left on the screen, from row 5 down.
  static std::vector<std::string> ShownEntries() {
    std::vector<std::string> entries;
    for (int row = 5; row <= g_shared.ScreenRows - 4; ++row) {
      std::string text = TrimText(RowText(row).substr(2, 76));
      // The first blank row ends the list, so anything lower on the page is not taken for an
      // entry.
      if (text.empty()) break;
      // This throws when a row holds fewer than four characters, so it relies on the letter
      // prefix. The dashed separator has one too, which is why it uses up a letter (H in the
      // colour menu).
      entries.push_back(text.substr(4));  // after "A - "
    }
    return entries;
  }
};

TEST_F(OptionsMenuTest, EntriesFollowTheSettingsAndTheDisplay) {
  const std::string dashes(33, '-');
  // The list depends on the state, and the letters shift with it. "Speed Up" is there for a
  // slowdown of 20 or 10 but not for 0, a colour range of 7 reads as "off" and 15 as "on", and the
  // monochrome menu has neither the rainbow nor the colour entry.
  struct Case {
    const char* name;
    Display display;
    int16_t pattern, slowdown, tale_fade, color_range;
    std::vector<std::string> entries;
  } cases[] = {
      {"monochrome, greeting cards, full speed",
       Display::kMonochrome,
       5,
       0,
       -1,
       15,
       {"Choose Pattern", "Slow Down (0)", "Tale Fade (on)", dashes, "Short Cuts"}},
      {"colour, a text pattern, slowed down",
       Display::kColor,
       2,
       20,
       0,
       7,
       {"Choose Pattern", "Change Your Character (\xDB)", "Slow Down (20)", "Speed Up",
        "Rainbow Scent (off)", "Barkausen Snivets( 0)", "Tale Fade (off)", dashes, "Short Cuts",
        "Menu Colors"}},
      {"VGA, a graphics pattern",
       Display::kVga,
       12,
       10,
       -1,
       15,
       {"Choose Pattern", "Slow Down (10)", "Speed Up", "Rainbow Scent (on)", "Tale Fade (on)",
        dashes, "Short Cuts", "Menu Colors"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("Esc", c.display);
    g_settings.PatternNumber = c.pattern;
    g_settings.Slowdown = c.slowdown;
    g_settings.TaleFade = c.tale_fade;
    g_settings.ColorRange = c.color_range;
    g_settings.CharacterIndex = 2;
    OptionsMenu();
    EXPECT_EQ(ShownEntries(), c.entries) << ScreenDump();
    EXPECT_EQ(RowText(2).substr(25, 25), "GLIMWEFT(tm) OPTIONS MENU");
  }
}

TEST_F(OptionsMenuTest, EachChoiceActsAndTheMenuComesBack) {
  // The change is applied to a copy of the starting settings, which gives the expected record. The
  // keys must end with Esc, since the menu comes back after each action.
  struct Case {
    const char* name;
    const char* keys;
    std::function<void(SettingsRecord&)> change;
    std::vector<std::pair<int, int>> tones;
    // Shows that the menu was drawn again after the action. Speeding up from 10 to 0 removes
    // "Speed Up", the fourth entry, so the separator moves from eighth to seventh place.
    const char* last_seventh_entry;
  } cases[] = {
      {"nothing", "Esc", [](SettingsRecord&) {}, {}, "Tale Fade (on)"},
      {"choose a pattern",
       "A C Esc",
       [](SettingsRecord& s) { s.PatternNumber = 3; },
       {},
       "Tale Fade (on)"},
      {"next character",
       "B Esc",
       [](SettingsRecord& s) { s.CharacterIndex = 3; },
       {},
       "Tale Fade (on)"},
      {"slow down", "C Esc", [](SettingsRecord& s) { s.Slowdown = 20; }, {}, "Tale Fade (on)"},
      {"speed up to full speed",
       "D Esc",
       [](SettingsRecord& s) { s.Slowdown = 0; },
       {},
       "---------------------------------"},
      {"rainbow scent three times",
       "E E E Esc",
       [](SettingsRecord& s) { s.ColorRange = 7; },
       {},
       "Tale Fade (on)"},
      {"Barkausen Snivets and the separator",
       "F H Esc",
       [](SettingsRecord&) {},
       {},
       "Tale Fade (on)"},
      {"tale fade", "G Esc", [](SettingsRecord& s) { s.TaleFade = 0; }, {}, "Tale Fade (off)"},
      {"short cuts", "I x Esc", [](SettingsRecord&) {}, {}, "Tale Fade (on)"},
      {"menu colours",
       "J O B Esc",
       [](SettingsRecord& s) {
         // The colour letters count from 0: O gives 14 and B gives 1. The pattern letters count
         // from 1, so C there gives 3.
         s.MenuForeground = 14;
         s.MenuBackground = 1;
       },
       {},
       "Tale Fade (on)"},
      {"a letter without an entry", "Z Esc", [](SettingsRecord&) {}, {{60, 3}}, "Tale Fade (on)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys, Display::kColor);
    g_settings.PatternNumber = 2;
    g_settings.CharacterIndex = 2;
    g_settings.Slowdown = 10;
    g_settings.MenuForeground = 11;
    g_settings.MenuBackground = 4;
    // The copy must be taken after the starting values are set and before the menu runs. Comparing
    // whole records then also catches a choice that alters a field it should leave alone.
    SettingsRecord expected = g_settings;
    c.change(expected);
    OptionsMenu();
    EXPECT_EQ(Bytes(g_settings), Bytes(expected));
    // The list must match exactly, so an empty one demands silence. Of these cases only the letter
    // without an entry sounds a tone; the separator stays quiet.
    EXPECT_EQ(Tones(), c.tones);
    std::vector<std::string> entries = ShownEntries();
    // Guards the index below. A failed ASSERT leaves the whole test function, so the cases after
    // it would not run.
    ASSERT_GE(entries.size(), 7u) << ScreenDump();
    EXPECT_EQ(entries[6], c.last_seventh_entry);
    // The last showing is drawn in the menu colours of that moment.
    EXPECT_EQ(machine::CellAt(5, 3).fg, expected.MenuForeground);
    EXPECT_EQ(machine::CellAt(5, 3).bg, expected.MenuBackground);
    // Closed in the foreground: the settings are saved.
    EXPECT_EQ(test::ReadFile(Dir() + "/GLWSETUP.BIN"), Bytes(expected));
  }
}

TEST_F(OptionsMenuTest, AResidentCopyLeavesTheFileAlone) {
  Start("C Esc", Display::kColor);
  g_settings.ResidentMode = -1;
  OptionsMenu();
  // The changed value shows that the menu did its work, so the absence of a file comes from the
  // resident mode and not from a menu that never ran.
  EXPECT_EQ(g_settings.Slowdown, 10);
  EXPECT_FALSE(test::FileExists(Dir() + "/GLWSETUP.BIN"));
}

TEST_F(OptionsMenuTest, SettingsFormReadsFourCharactersAsANumber) {
  // The tone for leaving the form without a usable number. A word, an emptied field and a 0 all
  // count as missing.
  const std::vector<std::pair<int, int>> missing = {{60, 3}};
  // The first digit typed replaces the stored value, while Right keeps it for editing, so
  // Backspace can then remove the 7. The pair 2.5 and 3.5 tells rounding to even (2 and 4) from
  // rounding up (3 and 4) and from cutting off (2 and 3).
  struct Case {
    const char* name;
    int16_t stored;
    const char* keys;
    const char* shown;
    int16_t timeout;
    int16_t quit;
    std::vector<std::pair<int, int>> tones;
  } cases[] = {
      {"Esc keeps the stored value", 10, "Esc", "10", 10, 0, {}},
      {"five digits keep four", 7, "1 2 3 4 5 Esc", "7", 1234, 0, {}},
      {"2.5 goes to the even 2", 7, "2 . 5 Enter", "7", 2, 0, {}},
      {"3.5 goes to the even 4", 7, "3 . 5 Esc", "7", 4, 0, {}},
      {"a negative value shows without its sign", -5, "Esc", "5", 5, 0, {}},
      {"a word counts as missing; go on", 7, "w o r d Esc y 9 Esc", "7", 9, 0, missing},
      {"a word counts as missing; decline", 7, "w o r d Esc n", "7", 0, -1, missing},
      {"a stored 0, declined", 0, "Esc n", "0", 0, -1, missing},
      {"an emptied field, a wrong key, then no",
       7,
       "Right Backspace Esc x n",
       "7",
       0,
       -1,
       {{60, 3}, {100, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys, Display::kColor);
    g_settings.TsrTimeout = c.stored;
    // The picture is taken at time 0, before the keys act, so it shows the stored value even in
    // the cases that go on to type another.
    Probe().snapshot_at_micros = 0;
    SettingsForm();
    EXPECT_EQ(g_settings.TsrTimeout, c.timeout);
    EXPECT_EQ(g_shared.QuitRequested, c.quit);
    EXPECT_EQ(Tones(), c.tones);
    EXPECT_FALSE(test::FileExists(Dir() + "/GLWSETUP.BIN")) << "the form never saves";

    // The snapshot is optional, and reading an empty one is undefined, so the test must stop here
    // if none was taken.
    ASSERT_TRUE(Probe().snapshot.has_value());
    const machine::ScreenState& form = *Probe().snapshot;
    std::string field = RowOf(form, 6);
    // The label has 33 characters, and 13 dots bring it to 46, so it fills columns 2 to 47 and the
    // value starts at column 48.
    EXPECT_EQ(field.substr(2, 46), std::string(kTimeoutLabel) + std::string(13, '.'));
    // The value is filled up to 30 columns: "10" is followed by 28 fill characters, "7" by 29.
    std::string value = c.shown + Repeat(30 - static_cast<int>(std::strlen(c.shown)), 176);
    EXPECT_EQ(field.substr(48, 30), value);
    // These rows are read from the screen as it stands after the form returns, not from the
    // snapshot. The answer shown is the accepted N, even in the case where a wrong x came first.
    if (c.quit) {
      EXPECT_EQ(RowText(12).substr(19, 37), "Some information is still incomplete.");
      EXPECT_EQ(RowText(14).substr(15, 45), "Do you wish to continue entering information?");
      EXPECT_EQ(RowText(16).substr(22, 34), " (Press Y for YES, or N for NO)? N");
    }
  }
}

TEST_F(OptionsMenuTest, SettingsFormTitleAndSubtitle) {
  Start("Esc", Display::kColor);
  Probe().snapshot_at_micros = 0;
  SettingsForm();
  const std::string title = kSettingsFormTitle, subtitle = kSettingsFormSubtitle;
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(title.rfind("GLIMWEFT(tm) 2.1c", 0), 0u);
  // A row has 80 columns, and the frame and its margin take two on each side, which leaves 76 for
  // text.
  EXPECT_LE(title.size(), 76u);
  EXPECT_LE(subtitle.size(), 76u);
  EXPECT_NE(subtitle.find("seconds"), std::string::npos);
  const machine::ScreenState& form = *Probe().snapshot;
  EXPECT_EQ(RowOf(form, 2).substr(2, title.size()), title);
  EXPECT_NE(RowOf(form, 4).find(subtitle), std::string::npos);
}

TEST_F(OptionsMenuTest, AWindowCloseDuringAMissingTimeOutEndsTheProgram) {
  Start("", Display::kColor);
  g_settings.TsrTimeout = 0;
  // The close arrives at time 0, while the stored 0 still counts as missing. It ends the form as a
  // declined question does, with QuitRequested at -1, and the setting stays as it was.
  Probe().quit_at_micros = 0;
  SettingsForm();
  EXPECT_EQ(g_shared.QuitRequested, -1);
  EXPECT_EQ(g_settings.TsrTimeout, 0);
}

TEST_F(OptionsMenuTest, F1AndF8InTheRunLoop) {
  // F8 goes straight to the pattern choice and changes the setting in memory only. F1 goes through
  // the options menu, which writes the file when it closes, even if nothing was changed.
  struct Case {
    const char* keys;
    int16_t pattern;
    bool saved;
  } cases[] = {{"F8 B q", 2, false},
               {"F8 Esc q", 1, false},
               {"F1 A C Esc q", 3, true},
               {"F1 Esc q", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A file saved by one case would otherwise still be there for the next: "F1 Esc q" could pass
    // on the file that "F1 A C Esc q" wrote.
    std::filesystem::remove(Dir() + "/GLWSETUP.BIN");
    Start(c.keys, Display::kColor);
    RunScreenSaver();
    // The typed q is recorded as a capital. Finding it here shows that the key reached the run
    // loop and was not taken by a menu.
    EXPECT_EQ(g_shared.LastKey, 'Q');
    EXPECT_EQ(g_settings.PatternNumber, c.pattern);
    EXPECT_EQ(test::FileExists(Dir() + "/GLWSETUP.BIN"), c.saved);
  }
}

// ---- Whole runs -----------------------------------------------------------

struct WholeRun {
  test::RunResult result;
  std::string dir;
  test::CellDump cells;
  std::string settings;  // the file's bytes, empty when there is none
  // Tells a missing file from an empty one, which the string alone cannot do.
  bool settings_exist = false;
};

// Runs the program in a new directory and gathers what it left behind. A null record means that no
// settings file exists beforehand, as on a first start.
WholeRun RunIn(const std::vector<std::string>& tail, const std::string& keys,
               const SettingsRecord* stored) {
  WholeRun run;
  run.dir = test::ScratchDir();
  // The dump goes to a directory of its own, so that the run's directory holds only what the
  // program itself leaves there. The check for an empty directory after a declined form depends on
  // this.
  std::string dumps = test::ScratchDir();
  if (stored) test::WriteFile(run.dir + "/GLWSETUP.BIN", Bytes(*stored));
  std::vector<std::string> args = {"--headless", "--keys", keys, "--dump-cells",
                                   dumps + "/cells.txt"};
  args.insert(args.end(), tail.begin(), tail.end());
  run.result = test::RunGlimweft(args, run.dir);
  run.cells = test::ParseCellDump(test::ReadFile(dumps + "/cells.txt"));
  run.settings_exist = test::FileExists(run.dir + "/GLWSETUP.BIN");
  if (run.settings_exist) run.settings = test::ReadFile(run.dir + "/GLWSETUP.BIN");
  return run;
}

bool ShowsTheSettingsForm(const test::CellDump& cells) {
  return cells.Text(2).substr(2, 17) == "GLIMWEFT(tm) 2.1c" &&
         cells.Text(6).substr(2, 33) == kTimeoutLabel;
}

SettingsRecord StoredRecord() {
  SettingsRecord r;
  r.PatternNumber = 3;
  r.MenuForeground = 14;
  r.MenuBackground = 4;
  r.TsrTimeout = 10;
  // The reserved bytes are given values other than zero, so a run that rewrites the file and drops
  // or shifts them fails the byte comparison.
  for (size_t i = 0; i < r.ReservedA.size(); ++i) r.ReservedA[i] = static_cast<uint8_t>(i + 1);
  r.ReservedB[0] = 'Z';
  return r;
}

TEST(OptionsMenuRunTest, TheSettingsFormAppearsWhenTheSettingsNeedIt) {
  SettingsRecord stored = StoredRecord();
  SettingsRecord no_timeout = StoredRecord();
  no_timeout.TsrTimeout = 0;
  // Any one of three things brings up the form: no file, setup mode, or a stored time-out of 0.
  // Without a file the form offers 10; otherwise it shows the stored value.
  struct Case {
    const char* name;
    std::vector<std::string> tail;
    const SettingsRecord* file;
    bool form;
    const char* value;
  } cases[] = {
      {"first start", {"/MONTYPE=3"}, nullptr, true, "10"},
      {"first start on the graphics screen", {}, nullptr, true, "10"},
      {"setup mode", {"/S", "/MONTYPE=3"}, &stored, true, "10"},
      {"a stored time-out of 0", {"/MONTYPE=3"}, &no_timeout, true, "0"},
      {"settings in order", {"/MONTYPE=3"}, &stored, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WholeRun run = RunIn(c.tail, "@1 dump end", c.file);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(ShowsTheSettingsForm(run.cells), c.form) << run.cells.Text(2);
    if (c.form) {
      EXPECT_EQ(run.cells.Text(6).substr(48, 30),
                c.value + Repeat(30 - static_cast<int>(std::strlen(c.value)), 176));
    }
    // `end` saves nothing, so a file is there only if one was stored.
    EXPECT_EQ(run.settings_exist, c.file != nullptr);
  }
}

TEST(OptionsMenuRunTest, DecliningTheFirstSettingsFormEndsWithoutAFile) {
  // Two steps right and two Backspaces clear the offered "10". Esc then finds the field empty, x
  // is not an answer to the question, and n declines.
  WholeRun run = RunIn({"/MONTYPE=3"}, "Right Right Backspace Backspace Esc x n", nullptr);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_FALSE(run.settings_exist);
  EXPECT_TRUE(std::filesystem::is_empty(run.dir));
  EXPECT_EQ(run.cells.Text(12).substr(19, 37), "Some information is still incomplete.");
  EXPECT_EQ(run.cells.Text(16).substr(22, 34), " (Press Y for YES, or N for NO)? N");
}

TEST(OptionsMenuRunTest, SettingsFileAfterSetupModeAndAfterF1) {
  SettingsRecord stored = StoredRecord();
  SettingsRecord first_setup;  // the defaults of a colour display
  first_setup.TsrTimeout = 60;
  first_setup.Slowdown = 10;
  SettingsRecord new_pattern = stored;
  new_pattern.PatternNumber = 2;
  SettingsRecord stored_with_0 = stored;
  stored_with_0.TsrTimeout = 0;
  // Built from the record with its time-out intact, since 45 replaces that field alone and the
  // rest must survive the run.
  SettingsRecord entered = stored;
  entered.TsrTimeout = 45;
  struct Case {
    const char* name;
    std::vector<std::string> tail;
    const SettingsRecord* file;
    // In setup mode the keys reach the form first and the options menu next, so each needs its own
    // Esc. Without it, F1 opens the menu from the run loop and a single Esc closes it.
    const char* keys;
    SettingsRecord expected;
  } cases[] = {
      // The form takes 60 over the 10, then the options menu slows down.
      {"first setup", {"/S", "/MONTYPE=3"}, nullptr, "6 0 Esc C Esc end", first_setup},
      {"setup mode changes nothing", {"/S", "/MONTYPE=3"}, &stored, "Esc Esc end", stored},
      {"F1, a pattern, Esc", {"/MONTYPE=3"}, &stored, "F1 A B Esc end", new_pattern},
      {"F1 and Esc", {"/MONTYPE=3"}, &stored, "F1 Esc end", stored},
      {"a time-out entered at start-up",
       {"/S", "/MONTYPE=3"},
       &stored_with_0,
       "4 5 Esc Esc end",
       entered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WholeRun run = RunIn(c.tail, c.keys, c.file);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // A run that left no file yields an empty string, which cannot equal an encoded record, so
    // this also checks that the file exists.
    EXPECT_EQ(run.settings, Bytes(c.expected));
  }
}

}  // namespace
}  // namespace glw
