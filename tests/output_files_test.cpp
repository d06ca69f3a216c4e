// The files a run writes on request (--record, --snapshot, --dump-cells,
// --dump-pixels): what they may replace, that the settings file is never
// one of them, that the old file stays until the new one is complete, and
// the messages of the refusals. The links of other users are tried in
// tests/system/files_not_ours.sh, which needs users of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "common/text.h"
#include "hosts/options.h"
#include "test_support.h"

namespace glw {
namespace {

using test::FileExists;
using test::HiddenFiles;
using test::ReadFile;
using test::RunGlimweft;
using test::ScratchDir;
using test::WriteFile;

constexpr std::string_view kGifStart = "GIF89a";
constexpr std::string_view kPngStart = "\x89PNG\r\n\x1a\n";

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A recording replaces a GIF, a snapshot a PNG, and either an empty file;
// a file holding anything else is refused with one line before anything
// is drawn, unless --force. The dumps, text and attributes of the program's
// own formats, replace any file.
TEST(OutputFilesTest, AFileOfAnotherKindIsReplacedOnlyWithForce) {
  struct Case {
    const char* what;
    const char* option;
    std::string old_bytes;
    bool force;
    bool replaced;
    std::string_view new_start;
  } cases[] = {
      {"a text under --record", "--record", "my notes", false, false, ""},
      {"a text under --record, forced", "--record", "my notes", true, true, kGifStart},
      {"a PNG under --record", "--record", std::string(kPngStart) + "...", false, false, ""},
      {"a GIF under --record", "--record", "GIF87a...", false, true, kGifStart},
      {"an empty file under --record", "--record", "", false, true, kGifStart},
      {"a text under --snapshot", "--snapshot", "my notes", false, false, ""},
      {"a GIF under --snapshot", "--snapshot", "GIF89a...", false, false, ""},
      {"a GIF under --snapshot, forced", "--snapshot", "GIF89a...", true, true, kPngStart},
      {"a PNG under --snapshot", "--snapshot", std::string(kPngStart) + "...", false, true,
       kPngStart},
      {"a text under --dump-cells", "--dump-cells", "my notes", false, true, "cells 30 80"},
      {"a text under --dump-pixels", "--dump-pixels", "my notes", false, true, "P5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = ScratchDir();
    test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
    WriteFile(dir + "/out", c.old_bytes);
    std::vector<std::string> args = {"--headless", "--keys", "@1 end", c.option, "out"};
    // Another output of the run, written only when the run draws.
    if (std::string(c.option) != "--dump-cells") args.insert(args.end(), {"--dump-cells", "c"});
    if (c.force) args.push_back("--force");
    test::RunResult run = RunGlimweft(args, dir);
    const std::string now = ReadFile(dir + "/out");
    if (c.replaced) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(now.starts_with(c.new_start)) << now.substr(0, 16);
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(Lines(run.err), 1) << run.err;
      EXPECT_NE(run.err.find("cannot write out: the file there is not a"), std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find("(--force replaces it)"), std::string::npos) << run.err;
      EXPECT_EQ(now, c.old_bytes);
      EXPECT_FALSE(FileExists(dir + "/c")) << "the run drew";
    }
    EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
  }
}

// No output is the settings file, reached by its name, through a link or
// as another file of its name, --force or not.
TEST(OutputFilesTest, TheSettingsFileIsNeverAnOutput) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
  } cases[] = {
      {"--record over it", {"--record", "GLWSETUP.BIN", "--force"}},
      {"--snapshot through a link", {"--snapshot", "picture.png", "--force"}},
      {"--dump-cells in the settings directory",
       {"--settings-dir", "conf", "--dump-cells", "conf/GLWSETUP.BIN"}},
      {"--dump-pixels as a new file of its name", {"--dump-pixels", "elsewhere/GLWSETUP.BIN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = ScratchDir();
    std::filesystem::create_directories(dir + "/conf");
    std::filesystem::create_directories(dir + "/elsewhere");
    test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
    test::WriteSettingsFile(dir + "/conf/GLWSETUP.BIN", SettingsRecord{});
    std::filesystem::create_symlink("GLWSETUP.BIN", dir + "/picture.png");
    const std::string before = ReadFile(dir + "/GLWSETUP.BIN");
    std::vector<std::string> args = {"--headless", "--keys", "@1 end"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    test::RunResult run = RunGlimweft(args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("that is the settings file's name"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir + "/GLWSETUP.BIN"), before);
    EXPECT_EQ(ReadFile(dir + "/conf/GLWSETUP.BIN"), before);
    EXPECT_FALSE(FileExists(dir + "/elsewhere/GLWSETUP.BIN"));
  }
}

// While a recording runs, the file of the name is the old one, whole; the
// new one takes its place when the run ends.
TEST(OutputFilesTest, TheOldRecordingStaysUntilTheNewOneIsComplete) {
  const std::string dir = ScratchDir();
  SettingsRecord settings;
  settings.PatternNumber = 10;  // Rain on the Window: frames of some size
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", settings);
  ASSERT_EQ(RunGlimweft({"--headless", "--keys", "@1 end", "--record", "r.gif"}, dir).status, 0);
  const std::string old_recording = ReadFile(dir + "/r.gif");
  test::ChildOptions in_dir;
  in_dir.directory = dir;
  test::ChildProcess child({GLW_BINARY, "--headless", "--limit", "86400", "--record", "r.gif"},
                           in_dir);
  ASSERT_TRUE(child.Running());
  ASSERT_TRUE(test::WaitForHiddenFile(dir, static_cast<off_t>(old_recording.size()) + 1));
  EXPECT_EQ(ReadFile(dir + "/r.gif"), old_recording);
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait().status, 0);
  const std::string recording = ReadFile(dir + "/r.gif");
  EXPECT_GT(recording.size(), old_recording.size());
  EXPECT_TRUE(recording.starts_with(kGifStart));
  EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
}

// A FIFO cannot hold a recording, which goes back to mend its header: the
// line says so. The dumps, written front to back, go into one as before.
TEST(OutputFilesTest, AFifoTakesTheDumpsButNotTheRecording) {
  const std::string dir = ScratchDir();
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
  const std::string fifo = dir + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  test::RunResult run = RunGlimweft({"--headless", "--keys", "@1 end", "--record", "pipe"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "GLIMWEFT(tm): cannot write pipe: a FIFO, and a GIF is mended as it grows: it needs a "
            "regular file\n");
  run = RunGlimweft({"--headless", "--keys", "@1 end", "--dump-cells", "pipe"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  std::string got(64, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_GT(n, 0);
  EXPECT_TRUE(got.starts_with("cells 30 80")) << got;
  EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
}

// A huge value in a message is quoted by its start and its end: the line
// stays a line someone can read.
TEST(OutputFilesTest, AHugeValueIsQuotedShort) {
  const std::string huge(100'000, '7');
  struct Case {
    std::vector<std::string> args;
    const char* start;
    int status;
  } cases[] = {
      {{"--headless", "--pace", huge}, "bad value for --pace: 7777", 2},
      {{"--headless", "--keys", "@" + huge + "x"}, "bad time in --keys: @7777", 2},
      {{"--headless", "--keys", "Q" + huge}, "unknown key in --keys: Q7777", 2},
      {{"--" + huge}, "unknown option --7777", 2},
      // Written at the end of the run, which fails then.
      {{"--headless", "--keys", "@1 end", "--snapshot", "no/" + huge + ".png"},
       "cannot write no/7777",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    test::RunResult run = RunGlimweft(c.args, ScratchDir());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(Lines(run.err), 1);
    EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 400);
    EXPECT_NE(run.err.find(c.start), std::string::npos) << run.err.substr(0, 400);
    EXPECT_NE(run.err.find(" bytes)"), std::string::npos) << run.err.substr(0, 400);
  }
}

TEST(OutputFilesTest, ShortQuotesKeepCharactersWhole) {
  EXPECT_EQ(ShortForMessage("short"), "short");
  const std::string limit(160, 'a');
  EXPECT_EQ(ShortForMessage(limit), limit);
  // Two-byte characters throughout: a cut at any byte would split one.
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
  const std::string quoted = ShortForMessage(accents);
  const size_t dots = quoted.find("...");
  ASSERT_NE(dots, std::string::npos);
  EXPECT_EQ(dots % 2, 0u);
  EXPECT_TRUE(quoted.ends_with(" (400 bytes)")) << quoted;
  const std::string end = quoted.substr(dots + 3, quoted.size() - dots - 3 - 12);
  EXPECT_EQ(end.size() % 2, 0u);
  EXPECT_TRUE(end.starts_with("\xC3")) << end;
}

}  // namespace
}  // namespace glw
