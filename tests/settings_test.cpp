// The settings record and GLWSETUP.BIN: byte layout, defaults, the loading
// adjustments, safe saving, and failures.
#include "program/control/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>

#include "machine/screen.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw {
namespace {

using test::FileExists;
using test::ReadFile;
using test::RunGlimweft;
using test::ScratchDir;
using test::WriteFile;

class SettingsFileTest : public test::ScratchDirTest {
 protected:
  static std::string Bytes(const SettingsRecord& r) {
    SettingsBytes b = EncodeSettings(r);
    return std::string(b.begin(), b.end());
  }
};

TEST(SettingsRecordTest, DefaultsEncodeLittleEndianToTheDocumentedBytes) {
  SettingsRecord r;
  r.MenuBackground = 1;
  SettingsBytes b = EncodeSettings(r);
  const uint8_t head[36] = {1, 0, 0,  0, 0,  0, 1, 0, 5, 0, 0xFF, 0xFF, 7, 0, 15, 0, 0xFF, 0xFF,
                            0, 0, 10, 0, 15, 0, 7, 0, 0, 0, 7,    0,    1, 0, 0,  0, 10,   0};
  for (int i = 0; i < 36; ++i) EXPECT_EQ(b[i], head[i]) << "byte " << i;
  for (int i = 36; i < 44; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;
  for (int i = 44; i < 274; ++i) EXPECT_EQ(b[i], ' ') << "byte " << i;
}

TEST(SettingsRecordTest, DecodeIsTheInverseOfEncodeForAnyBytes) {
  SettingsBytes b;
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37 + 11);
  EXPECT_EQ(EncodeSettings(DecodeSettings(b)), b);
  SettingsRecord r = DecodeSettings(b);
  EXPECT_EQ(r.PatternNumber, static_cast<int16_t>(b[0] | b[1] << 8));
  EXPECT_EQ(r.TsrTimeout, static_cast<int16_t>(b[34] | b[35] << 8));
}

TEST_F(SettingsFileTest, LoadingAdjustsColoursPatternAndBackground) {
  struct Case {
    int16_t color_display, vga, pattern;
    int16_t want_pattern, want_menu_fg, want_menu_bg, want_fg;
  } cases[] = {
      {-1, -1, 12, 12, 14, 1, 13},                         // VGA keeps pattern 12
      {-1, 0, 12, 1, 14, 1, 13},                           // colour text: 12 becomes 1
      {-1, 0, 6, 1, 14, 1, 13},                            // the Tree too
      {-1, 0, 5, 5, 14, 1, 13},    {0, 0, 3, 3, 7, 0, 7},  // monochrome: the four colours are fixed
  };
  for (const Case& c : cases) {
    SettingsRecord stored;
    stored.PatternNumber = c.pattern;
    stored.MenuForeground = 14;
    stored.MenuBackground = 1;
    stored.Foreground = 13;
    stored.Background = 5;
    stored.ReservedA[3] = 0xAB;
    stored.ReservedB[100] = 0;
    WriteFile(kSettingsFileName, Bytes(stored));
    g_shared.ColorDisplay = c.color_display;
    g_shared.VgaGraphics = c.vga;
    LoadSettings();
    EXPECT_EQ(g_settings.PatternNumber, c.want_pattern);
    EXPECT_EQ(g_settings.MenuForeground, c.want_menu_fg);
    EXPECT_EQ(g_settings.MenuBackground, c.want_menu_bg);
    EXPECT_EQ(g_settings.Foreground, c.want_fg);
    EXPECT_EQ(g_settings.Background, 0);
    EXPECT_EQ(g_settings.ReservedA[3], 0xAB);
    EXPECT_EQ(g_settings.ReservedB[100], 0);
  }
}

TEST_F(SettingsFileTest, WrongLengthsAreDeletedAndReplacedByDefaults) {
  for (size_t length : {size_t{0}, size_t{273}, size_t{275}}) {
    WriteFile(kSettingsFileName, std::string(length, '\x05'));
    Install(WithKeys("Esc"));  // leaves the settings form that follows
    g_shared.ColorDisplay = -1;
    g_settings.PatternNumber = 9;
    LoadSettings();
    EXPECT_FALSE(FileExists(kSettingsFileName)) << length;
    EXPECT_EQ(g_settings.PatternNumber, 1);
    EXPECT_EQ(g_settings.MenuBackground, 1);
    EXPECT_EQ(g_settings.TsrTimeout, 10);
  }
  Install(WithKeys("Esc"));
  g_shared.ColorDisplay = 0;
  LoadSettings();
  EXPECT_EQ(g_settings.MenuBackground, 0);
}

// Loading shows nothing itself: it says when the settings form is due (a
// first start, a file of the wrong size, setup mode, a stored time-out of 0)
// and the start-up shows it.
TEST_F(SettingsFileTest, LoadingSaysWhenTheFormIsDueAndShowsNothing) {
  struct Case {
    const char* what;
    int file_length;  // -1: no file; 274: a record with the time-out below
    int16_t timeout;
    bool setup_mode;
    SettingsLoad want;
  } cases[] = {
      {"no file", -1, 10, false, SettingsLoad::kFormNeeded},
      {"a file of 9 bytes", 9, 10, false, SettingsLoad::kFormNeeded},
      {"a record", 274, 10, false, SettingsLoad::kReady},
      {"a record in setup mode", 274, 10, true, SettingsLoad::kFormNeeded},
      {"a record with the time-out 0", 274, 0, false, SettingsLoad::kFormNeeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(kSettingsFileName);
    SettingsRecord stored;
    stored.TsrTimeout = c.timeout;
    if (c.file_length == 274) WriteFile(kSettingsFileName, Bytes(stored));
    if (c.file_length >= 0 && c.file_length != 274) {
      WriteFile(kSettingsFileName, std::string(static_cast<size_t>(c.file_length), 'x'));
    }
    Install(WithKeys("Esc"));
    g_shared.SetupMode = c.setup_mode ? -1 : 0;
    const auto screen_before = machine::g_screen.cells;
    EXPECT_EQ(LoadSettings(), c.want);
    EXPECT_TRUE(machine::g_screen.cells == screen_before) << ScreenDump();
    machine::KeyText key;
    EXPECT_TRUE(Host().PollKeyText(key)) << "the Esc was taken";
  }
}

TEST_F(SettingsFileTest, SavingReplacesALongerFileWithExactly274BytesAndKeepsReservedBytes) {
  WriteFile(kSettingsFileName, std::string(500, 'x'));
  SettingsRecord r;
  r.ReservedB[0] = 'Q';
  r.SpareWord = -2;
  g_settings = r;
  SaveSettings();
  std::string bytes = ReadFile(kSettingsFileName);
  EXPECT_EQ(bytes, Bytes(r));
  g_shared.ColorDisplay = -1;
  LoadSettings();
  SaveSettings();
  EXPECT_EQ(ReadFile(kSettingsFileName), bytes);
  EXPECT_EQ(std::filesystem::directory_iterator(dir_)->path().filename(), kSettingsFileName);
}

TEST_F(SettingsFileTest, OnlyOldTemporaryFilesOfOurOwnSavesAreRemoved) {
  // Every name but the first is a look-alike of a save's temporary file, or
  // one that is not a plain file of this user, and must survive.
  const std::string ours = ".GLWSETUP.BIN.tmp-a1B2c3";
  auto file = [](const std::string& name) { WriteFile(name, "something"); };
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {ours, file},
      {"GLWSETUP.BIN.backup", file},  // the old six-letter suffix
      {"GLWSETUP.BIN.a1B2c3", file},
      {".GLWSETUP.BIN.tmp-a1B2c", file},
      {".GLWSETUP.BIN.tmp-a1B2c3d", file},
      {".GLWSETUP.BIN.tmp-a1B2c.", file},
      {".GLWSETUP.BIN.tmp-a1 2c3", file},
      {".GLWSETUP.BIN.TMP-a1B2c3", file},
      {"x.GLWSETUP.BIN.tmp-a1B2c3", file},
      {".GLWSETUP.BIN.tmp-dirABC",
       [](const std::string& n) { std::filesystem::create_directory(n); }},
      {".GLWSETUP.BIN.tmp-fifoAB", [](const std::string& n) { ::mkfifo(n.c_str(), 0600); }},
      {".GLWSETUP.BIN.tmp-linkAB",
       [](const std::string& n) { std::filesystem::create_symlink("GLWSETUP.BIN.backup", n); }},
      {".GLWSETUP.BIN.tmp-other1",
       [](const std::string& n) {
         WriteFile(n, "another user's");
         ASSERT_EQ(::chown(n.c_str(), 65534, 65534), 0);
       }},
  };
  const timespec old_times[2] = {{::time(nullptr) - 300, 0}, {::time(nullptr) - 300, 0}};
  for (const Case& c : cases) {
    c.make(c.name);
    ::utimensat(AT_FDCWD, c.name.c_str(), old_times, AT_SYMLINK_NOFOLLOW);
  }
  WriteFile(".GLWSETUP.BIN.tmp-recent", "perhaps another copy saving now");
  test::WriteSettingsFile(kSettingsFileName, SettingsRecord{});
  LoadSettings();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ours)));
  for (const Case& c : cases) {
    if (c.name == ours) continue;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(c.name))) << c.name;
  }
  EXPECT_TRUE(FileExists(".GLWSETUP.BIN.tmp-recent"));
}

TEST_F(SettingsFileTest, QuietLoadingShowsNothingAndLeavesABadFileAlone) {
  // A saver inside another program's window: a bad file means the defaults,
  // no settings form (it would wait for keys it never gets), nothing deleted,
  // and a save writes nothing.
  for (size_t length : {size_t{0}, size_t{273}}) {
    WriteFile(kSettingsFileName, std::string(length, '\x05'));
    Install(WithKeys(""));
    g_shared.ColorDisplay = -1;
    g_shared.VgaGraphics = -1;
    g_settings.PatternNumber = 9;
    g_settings_place.read_only = true;
    LoadSettingsQuietly();
    SaveSettings();
    EXPECT_EQ(g_settings.PatternNumber, 1) << length;
    EXPECT_EQ(ReadFile(kSettingsFileName), std::string(length, '\x05')) << length;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << length;
  }
  SettingsRecord stored;
  stored.PatternNumber = 12;
  stored.TsrTimeout = 0;  // would bring up the form in a normal start
  WriteFile(kSettingsFileName, Bytes(stored));
  LoadSettingsQuietly();
  EXPECT_EQ(g_settings.PatternNumber, 12);
  std::filesystem::remove(kSettingsFileName);
  LoadSettingsQuietly();
  EXPECT_FALSE(FileExists(kSettingsFileName));
}

TEST(SettingsRunTest, TheSettingsDirectoryComesFromTheOptionElseTheEnvironment) {
  // Without the option a record with a mark waits in the directory that
  // should be used: the run reads it (the mark survives) and saves there.
  // With the option the directory is missing: the first save creates it and
  // its parents. The current directory stays without a file.
  struct Case {
    const char* option;       // --settings-dir value, relative to the run's directory
    const char* environment;  // GLIMWEFT_DIR, relative too
    const char* used;
  } cases[] = {
      {"conf/glimweft", nullptr, "conf/glimweft"},
      {nullptr, "from-env", "from-env"},
      {"option-wins", "not-this", "option-wins"},
      {nullptr, nullptr, "."},
  };
  for (const Case& c : cases) {
    std::string dir = ScratchDir();
    std::vector<std::string> args = {"--headless", "--keys", "Esc @1 q"};
    if (c.option) args.insert(args.end(), {"--settings-dir", dir + "/" + c.option});
    if (c.environment) ::setenv("GLIMWEFT_DIR", (dir + "/" + c.environment).c_str(), 1);
    std::string used = dir + "/" + c.used;
    if (c.option == nullptr) {
      std::filesystem::create_directories(used);
      SettingsRecord stored;
      stored.ReservedB[7] = 'M';
      SettingsBytes b = EncodeSettings(stored);
      WriteFile(used + "/GLWSETUP.BIN", std::string(b.begin(), b.end()));
    }
    test::RunResult run = RunGlimweft(args, dir);
    ::unsetenv("GLIMWEFT_DIR");
    EXPECT_EQ(run.status, 0) << c.used << ": " << run.err;
    std::string saved = ReadFile(used + "/GLWSETUP.BIN");
    ASSERT_EQ(saved.size(), 274u) << c.used;
    if (c.option == nullptr) {
      EXPECT_EQ(saved[44 + 7], 'M') << c.used;
    }
    if (std::string(c.used) != ".") {
      EXPECT_FALSE(FileExists(dir + "/GLWSETUP.BIN")) << c.used;
    }
  }
}

TEST(SettingsRunTest, AFirstForegroundRunWritesTheFile) {
  std::string dir = ScratchDir();
  test::RunResult run = RunGlimweft({"--headless", "--keys", "Esc @1 q"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir + "/GLWSETUP.BIN").size(), 274u);
}

TEST(SettingsRunTest, AStoredResidentModeCountsAsSlashT) {
  // Resident at once: the q at 1 s goes to the desktop and starts the idle
  // count again, the time-out (10 s) brings up the patterns on the graphics
  // screen, and nothing is saved.
  std::string dir = ScratchDir();
  SettingsRecord r;
  r.ResidentMode = -1;
  SettingsBytes b = EncodeSettings(r);
  const std::string stored(b.begin(), b.end());
  WriteFile(dir + "/GLWSETUP.BIN", stored);
  test::RunResult run = RunGlimweft(
      {"--headless", "--keys", "@1 q @12 end", "--limit", "20", "--dump-cells", "c"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string header = test::ParseCellDump(ReadFile(dir + "/c")).header;
  EXPECT_EQ(header.substr(header.find(" time ")), " time 12:00:12.00 mode 18");
  EXPECT_EQ(ReadFile(dir + "/GLWSETUP.BIN"), stored);
}

// In the child: root's power to write wherever permissions forbid it goes,
// for the child and for what it runs (root regains every capability of the
// bounding set at exec).
bool DropPermissionOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
      ::syscall(SYS_capget, &header, sets) != 0) {
    return false;
  }
  const uint32_t bit = 1u << CAP_DAC_OVERRIDE;
  sets[0].effective &= ~bit, sets[0].permitted &= ~bit, sets[0].inheritable &= ~bit;
  return ::syscall(SYS_capset, &header, sets) == 0 &&
         ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0;
}

// In the child, before it enters the directory: a mount namespace of its own
// with the directory bound onto itself read-only; nothing outside the child
// sees that mount. Needs root, and a root directory that is a mount point
// (not so in a plain chroot) to keep the namespace's mounts private.
bool MountReadOnly(const std::string& dir) {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

TEST(SettingsRunTest, AnUnwritableDirectoryEndsTheRunWithOneLineAndStatusOne) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    const char* reason;
    bool read_only_mount;
  } cases[] = {
      {"a directory without write permission", "Permission denied", false},
      {"a read-only mount", "Read-only file system", true},
  };
  for (const Case& c : cases) {
    std::string dir = ScratchDir();
    if (c.read_only_mount) {
      test::ChildOptions probe;
      probe.in_child = [&] { return MountReadOnly(dir); };
      const bool possible = root && test::RunChild({"true"}, probe).status == 0;
      if (!possible) {
        std::cout << "note: " << c.what << " cannot be made here (it needs root and a root "
                  << "directory that is a mount point); that case is left out\n";
        continue;
      }
    } else {
      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    }
    test::RunResult run = RunGlimweft(
        {"--headless", "--keys", "Esc @1 q"}, dir,
        {.deadline_seconds = 60, .in_child = [&] {
           return c.read_only_mount ? MountReadOnly(dir) : !root || DropPermissionOverride();
         }});
    ::chmod(dir.c_str(), 0755);
    ASSERT_NE(run.status, test::kChildSetUpFailed) << c.what << " could not be made: " << run.err;
    EXPECT_EQ(run.status, 1) << c.what;
    const std::string line_end =
        "cannot write GLWSETUP.BIN: cannot create a file in the directory " + dir +
        "/: " + c.reason + "\n";
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    EXPECT_TRUE(run.err.ends_with(line_end)) << c.what << ": " << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.what;
  }
}

// A settings directory that cannot be made names the real cause, not the
// missing directory that the file then cannot be written in.
TEST(SettingsRunTest, ASettingsDirectoryThatCannotBeMadeIsNamedWithItsCause) {
  std::string dir = ScratchDir();
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  test::RunResult run =
      RunGlimweft({"--headless", "--settings-dir", dir + "/new/conf", "--keys", "Esc @1 q"}, dir,
                  {.deadline_seconds = 60,
                   .in_child = [&] { return ::geteuid() != 0 || DropPermissionOverride(); }});
  ::chmod(dir.c_str(), 0755);
  ASSERT_NE(run.status, test::kChildSetUpFailed) << "root's permission override stayed";
  const std::string reason = "Permission denied";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(run.err.ends_with("cannot write " + dir + "/new/conf/GLWSETUP.BIN: cannot create " +
                                "the directory " + dir + "/new/conf: " + reason + "\n"))
      << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(SettingsRunTest, AnUnreadableFileEndsTheRunWithOneLineAndStatusOne) {
  std::string dir = ScratchDir();
  std::filesystem::create_directory(dir + "/GLWSETUP.BIN");  // cannot be read as a file
  test::RunResult run = RunGlimweft({"--headless", "--keys", "@1 q"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("GLWSETUP.BIN"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(SettingsRunTest, ANonRegularFileIsRefusedWithoutBlockingReadingOrDeletingIt) {
  // Each case makes GLWSETUP.BIN something other than a regular file.
  struct Case {
    const char* what;
    std::function<void(const std::string& name)> make;
  } cases[] = {
      {"FIFO", [](const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); }},
      {"socket",
       [](const std::string& name) { ASSERT_EQ(::mknod(name.c_str(), S_IFSOCK | 0600, 0), 0); }},
      {"directory", [](const std::string& name) { std::filesystem::create_directory(name); }},
      {"link to a device",
       [](const std::string& name) { std::filesystem::create_symlink("/dev/zero", name); }},
      {"link to a FIFO",
       [](const std::string& name) {
         ASSERT_EQ(::mkfifo((name + ".fifo").c_str(), 0600), 0);
         std::filesystem::create_symlink(name + ".fifo", name);
       }},
  };
  for (const Case& c : cases) {
    std::string dir = ScratchDir();
    std::string name = dir + "/GLWSETUP.BIN";
    c.make(name);
    test::RunResult run =
        RunGlimweft({"--headless", "--keys", "@1 q"}, dir, {.deadline_seconds = 20});
    EXPECT_EQ(run.status, 1) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find("GLWSETUP.BIN: not a regular file"), std::string::npos)
        << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(name) || std::filesystem::exists(name)) << c.what;
  }
}

TEST(SettingsRunTest, ALinkToARegularFileIsARegularFile) {
  std::string dir = ScratchDir();
  SettingsRecord stored;
  stored.PatternNumber = 3;
  stored.TsrTimeout = 7;
  test::WriteSettingsFile(dir + "/kept.bin", stored);
  std::filesystem::create_symlink("kept.bin", dir + "/GLWSETUP.BIN");
  test::RunResult run =
      RunGlimweft({"--headless", "--keys", "@1 end", "--dump-cells", "cells.txt"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/GLWSETUP.BIN"));
  SettingsBytes b = EncodeSettings(stored);
  EXPECT_EQ(ReadFile(dir + "/kept.bin"), std::string(b.begin(), b.end()));
}

// A display that cannot show the stored pattern (a graphics pattern, or the
// Tree without colour, on a text screen) draws Blew Pie in its place, and
// the file keeps the stored one, other changes saved: a terminal lock does
// not undo the graphical saver's choice. A pattern picked in the run is saved.
TEST(SettingsRunTest, AStoredPatternTheDisplayCannotShowStaysInTheFile) {
  struct Case {
    const char* what;
    int16_t stored;
    const char* display;  // the program's own option, or "" for the graphics screen
    const char* keys;
    int16_t saved_pattern;
    int16_t saved_slowdown;
  } cases[] = {
      {"monochrome, only q", 12, "/B", "q", 12, 0},
      {"monochrome, slower", 12, "/B", "PgUp q", 12, 10},
      {"colour text, the Tree", 6, "/MONTYPE=3", "q", 6, 0},
      {"colour text, Sticks", 20, "/MONTYPE=3", "q", 20, 0},
      {"the picker left alone", 12, "/B", "F8 Esc q", 12, 0},
      {"Blew Pie picked", 12, "/B", "F8 A q", 1, 0},
      {"Dizzy picked", 12, "/B", "F8 C q", 3, 0},
      {"picked in the options menu", 12, "/B", "F1 A C Esc q", 3, 0},
      {"the graphics screen shows it", 12, "", "q", 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = ScratchDir();
    SettingsRecord stored;
    stored.PatternNumber = c.stored;
    test::WriteSettingsFile(dir + "/GLWSETUP.BIN", stored);
    std::vector<std::string> args = {"--headless", "--keys", c.keys};
    if (*c.display != '\0') args.push_back(c.display);
    test::RunResult run = RunGlimweft(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = ReadFile(dir + "/GLWSETUP.BIN");
    ASSERT_EQ(saved.size(), kSettingsRecordSize);
    SettingsBytes bytes{};
    std::copy(saved.begin(), saved.end(), bytes.begin());
    const SettingsRecord record = DecodeSettings(bytes);
    EXPECT_EQ(record.PatternNumber, c.saved_pattern);
    EXPECT_EQ(record.Slowdown, c.saved_slowdown);
  }
}

// Whole runs that save (PgUp, then q ends the run), as an ordinary user so
// that file modes count even when the tests run as root.
class SettingsSaveAsUserTest : public ::testing::Test {
 protected:
  static constexpr int kUser = 65534;
  void SetUp() override {
    dir_ = ScratchDir();
    Own(dir_);
    record_ = Bytes(SettingsRecord{});
  }
  static void Own(const std::string& path) { ASSERT_EQ(::chown(path.c_str(), kUser, kUser), 0); }
  static std::string Bytes(const SettingsRecord& r) {
    SettingsBytes b = EncodeSettings(r);
    return std::string(b.begin(), b.end());
  }
  void WriteOwned(const std::string& path, mode_t mode) {
    WriteFile(path, record_);
    Own(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }
  test::RunResult Save() {
    return RunGlimweft({"--headless", "--pace", "1000000", "--keys", "PgUp q"}, dir_,
                       {.deadline_seconds = 60, .uid = kUser});
  }
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  static int TemporaryFiles(const std::string& dir) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      count += entry.path().filename().string().find("GLWSETUP.BIN.") != std::string::npos;
    }
    return count;
  }
  std::string dir_, record_;
};

TEST_F(SettingsSaveAsUserTest, AWriteProtectedFileIsAnErrorAndStaysUntouched) {
  const std::string file = dir_ + "/GLWSETUP.BIN";
  WriteOwned(file, 0444);
  test::RunResult run = Save();
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "GLIMWEFT(tm): cannot write GLWSETUP.BIN: Permission denied\n");
  EXPECT_EQ(ReadFile(file), record_);
  EXPECT_EQ(Mode(file), 0444u);
  EXPECT_EQ(TemporaryFiles(dir_), 0);
}

TEST_F(SettingsSaveAsUserTest, ALinkIsFollowedAndStaysALinkAndTheModeIsKept) {
  // The link points into another directory, where the replace must happen.
  const std::string elsewhere = dir_ + "/kept";
  std::filesystem::create_directory(elsewhere);
  Own(elsewhere);
  WriteOwned(elsewhere + "/settings.bin", 0640);
  std::filesystem::create_symlink("kept/settings.bin", dir_ + "/GLWSETUP.BIN");
  test::RunResult run = Save();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/GLWSETUP.BIN"));
  std::string saved = ReadFile(elsewhere + "/settings.bin");
  EXPECT_EQ(saved.size(), kSettingsRecordSize);
  EXPECT_NE(saved, record_) << "PgUp changed the pattern, the save should show it";
  EXPECT_EQ(Mode(elsewhere + "/settings.bin"), 0640u);
  EXPECT_EQ(TemporaryFiles(dir_) + TemporaryFiles(elsewhere), 0);
}

TEST_F(SettingsSaveAsUserTest, AStrangersLinkInASharedDirectoryIsNotFollowed) {
  // A sticky directory open to all, like /tmp: anyone may plant the name.
  ASSERT_EQ(::chown(dir_.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
  const std::string precious = dir_ + "/precious.txt";
  WriteOwned(precious, 0644);
  WriteFile(precious, "the user's own text, not a settings record");
  const std::string link = dir_ + "/GLWSETUP.BIN";
  struct Case {
    const char* what;
    uid_t link_owner;
    int status;
  } cases[] = {
      {"another user's link", kUser - 1, 1},
      {"the user's own link", kUser, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::create_symlink("precious.txt", link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    if (c.status == 0) WriteOwned(precious, 0644);  // the user's link to a record
    const std::string before = ReadFile(precious);
    test::RunResult run = Save();
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.what;
    if (c.status != 0) {
      EXPECT_EQ(run.err,
                "GLIMWEFT(tm): cannot open GLWSETUP.BIN: another user's link in a shared "
                "directory\n");
      EXPECT_EQ(ReadFile(precious), before) << c.what;
    } else {
      EXPECT_EQ(ReadFile(precious).size(), kSettingsRecordSize) << c.what;
    }
    std::filesystem::remove(link);
  }
  ::chmod(dir_.c_str(), 0755);
}

TEST_F(SettingsSaveAsUserTest, AReadOnlyDirectoryIsNamedAsTheProblem) {
  const std::string file = dir_ + "/GLWSETUP.BIN";
  WriteOwned(file, 0644);
  // The run's own output goes to a directory it can write.
  const std::string ro = dir_ + "/ro";
  std::filesystem::create_directory(ro);
  std::filesystem::rename(file, ro + "/GLWSETUP.BIN");
  Own(ro);
  std::filesystem::create_symlink("ro/GLWSETUP.BIN", file);
  ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
  test::RunResult run = Save();
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err,
            "GLIMWEFT(tm): cannot write GLWSETUP.BIN: cannot create a file in the "
            "directory " +
                ro + ": Permission denied\n");
  EXPECT_EQ(ReadFile(ro + "/GLWSETUP.BIN"), record_);
  ::chmod(ro.c_str(), 0755);
}

}  // namespace
}  // namespace glw
