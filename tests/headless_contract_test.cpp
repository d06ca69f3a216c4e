// The headless host's promises: reproducible runs, the dump formats, the
// script's timing rules, and how a run ends.
#include <gtest/gtest.h>

#include <regex>

#include "hosts/headless/dumps.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"
#include "test_support.h"

namespace glw {
namespace {

using test::ReadFile;
using test::RunGlimweft;
using test::ScratchDir;

// Runs the program headless in a scratch directory, then checks its exit status and the files it
// left. One helper stores a settings file, asks for all three dumps and hands back their bytes;
// the tests about saving, scripts and limits start the program themselves to control what lies in
// the directory. One test skips the process and calls the dump writer on an installed host.
// Expected times follow from a virtual clock that starts at 12:00:00 and moves 4 ms per step at
// the default pace.
struct Dumps {
  int status;
  std::string cells, pixels, png, err;
};

// Takes args by value, so a caller can run the same list twice. The settings file goes in before
// the start because a first start without one opens the settings form. A null settings pointer
// stores a default record.
Dumps RunHeadless(std::vector<std::string> args, const SettingsRecord* settings = nullptr) {
  std::string dir = ScratchDir();
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", settings ? *settings : SettingsRecord{});
  args.insert(args.begin(), "--headless");
  for (const char* a : {"--dump-cells", "c.txt", "--dump-pixels", "p.pgm", "--snapshot", "s.png"}) {
    args.push_back(a);
  }
  test::RunResult run = RunGlimweft(args, dir);
  return {run.status, ReadFile(dir + "/c.txt"), ReadFile(dir + "/p.pgm"), ReadFile(dir + "/s.png"),
          run.err};
}

TEST(HeadlessContractTest, RunsWithTheSameStartTimeAreByteIdentical) {
  std::vector<std::string> args = {"--start-time", "08:30:15.25", "--steps", "3000"};
  Dumps a = RunHeadless(args), b = RunHeadless(args);
  EXPECT_EQ(a.status, 0);
  // Two runs that both left no dump would also compare equal, so the first must hold something.
  EXPECT_FALSE(a.cells.empty());
  EXPECT_EQ(a.cells, b.cells);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(a.png, b.png);
  Dumps c = RunHeadless({"--start-time", "08:30:15.26", "--steps", "3000"});
  EXPECT_NE(a.cells.substr(0, 60), c.cells.substr(0, 60));  // another seed
}

TEST(HeadlessContractTest, CellDumpFormat) {
  Dumps d = RunHeadless({"--steps", "5000"});
  // 5000 steps of 4000 microseconds make 20 seconds, hence 12:00:20.00.
  std::regex header(
      "cells 30 80 cursor [0-9]+ [0-9]+ seed [0-9A-F]{6} time 12:00:20\\.00 mode 18\n.*");
  EXPECT_TRUE(std::regex_match(d.cells.substr(0, d.cells.find('\n') + 1), header))
      << d.cells.substr(0, 80);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < d.cells.size()) {
    size_t end = d.cells.find('\n', at);
    lines.push_back(d.cells.substr(at, end - at));
    at = end + 1;
  }
  // One header, 30 lines of cell codes and 30 of readable glyphs. The indexing below needs all 61,
  // so a wrong count stops the test here.
  ASSERT_EQ(lines.size(), 61u);
  for (int i = 1; i <= 30; ++i) {
    // Four characters per cell and 80 cells make 320 characters, with no separators.
    EXPECT_TRUE(std::regex_match(lines[i], std::regex("([0-9A-F]{2}[0-9A-F][0-7]){80}"))) << i;
  }
  for (int i = 31; i <= 60; ++i) {  // 80 glyphs as UTF-8
    // Skips UTF-8 continuation bytes (10xxxxxx), so each glyph counts once: E2 96 88 adds one, not
    // three.
    EXPECT_EQ(std::count_if(lines[i].begin(), lines[i].end(),
                            [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }),
              80)
        << i;
  }
}

TEST(HeadlessContractTest, ReadableLinesShowCodeZeroAsABlankAndTheGlyphsOfTheRest) {
  hosts::headless::HeadlessOptions options;
  ResetProgramState();
  machine::InstallHost(std::make_unique<hosts::headless::HeadlessHost>(options));
  machine::SetCursor(1, 1);
  // The explicit length keeps the leading zero byte; a plain literal would end there and write
  // nothing.
  machine::WriteText(std::string("\0\x01\xDB\xFF", 4));
  std::string dir = ScratchDir(), error;
  ASSERT_TRUE(hosts::headless::WriteCellDump(dir + "/c", 0, error)) << error;
  machine::RemoveHost();
  std::string text = ReadFile(dir + "/c");
  size_t row1 = 0;
  // Steps over the header and 25 lines of cell codes, 26 line ends in all, to reach the glyphs of
  // screen row 1.
  for (int line = 0; line < 26; ++line) row1 = text.find('\n', row1) + 1;
  EXPECT_EQ(text.substr(row1, 9),
            " \xE2\x98\xBA\xE2\x96\x88\xC2\xA0");  // blank, smiley, block, NBSP
}

TEST(HeadlessContractTest, PixelDumpAndSnapshotFormats) {
  Dumps d = RunHeadless({"--steps", "10"});
  std::string head =
      "P5\n# palette 0 2752512 10752 2763264 42 2752554 5418 2763306 1381653 "
      "4134165 1392405 4144917 1381695 4134207 1392447 4144959\n640 480\n15\n";
  EXPECT_EQ(d.pixels.substr(0, head.size()), head);
  // With a maximum value of 15 each pixel takes one byte, and 640 * 480 = 307200.
  EXPECT_EQ(d.pixels.size(), head.size() + 307200);
  // The size reads below go up to byte 23, so a shorter file must stop the test first.
  ASSERT_GT(d.png.size(), 24u);
  EXPECT_EQ(d.png.substr(1, 3), "PNG");
  // A PNG stores its width at byte 16 and its height at byte 20, high byte first. The casts keep
  // bytes from 0x80 up from turning negative and filling the upper bits: 640 is 02 80, read as (2
  // << 8) | 0x80.
  auto be32 = [&](size_t at) {
    return (uint8_t(d.png[at]) << 24) | (uint8_t(d.png[at + 1]) << 16) |
           (uint8_t(d.png[at + 2]) << 8) | uint8_t(d.png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640);
  EXPECT_EQ(be32(20), 480);
  Dumps text = RunHeadless({"/B", "--steps", "10"});
  EXPECT_EQ(text.pixels, "");  // no graphics screen, no pixel dump
  EXPECT_EQ(text.cells.substr(0, 8), "cells 25");
  EXPECT_NE(text.cells.find("mode 3"), std::string::npos);
}

TEST(HeadlessContractTest, EndActsOnceTheKeysBeforeItAreTakenAndSavesNothing) {
  // "q" ends the run loop; "end" after it never acts because the program
  // ended on its own and saved.
  std::string dir = ScratchDir();
  SettingsRecord stored;
  // An unwanted save would therefore store a different colour and show up in the byte comparison
  // below.
  stored.Foreground = 4;  // every pattern step chooses another
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", stored);
  std::string before = ReadFile(dir + "/GLWSETUP.BIN");
  test::RunResult run = RunGlimweft({"--headless", "--keys", "@1 end", "--dump-cells", "c"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir + "/GLWSETUP.BIN"), before);  // no save, no closing wipe
  EXPECT_NE(ReadFile(dir + "/c").find("time 12:00:01.00"), std::string::npos);
}

TEST(HeadlessContractTest, DumpWritesMidRunAndTheRunGoesOn) {
  std::string dir = ScratchDir();
  test::RunResult run =
      RunGlimweft({"--headless", "--keys", "Esc @0.5 dump @1 q", "--dump-cells", "c"}, dir);
  EXPECT_EQ(run.status, 0);
  // The run went on to save and end on its own; the file keeps the picture
  // the script asked for, not the one after the closing wipe. Esc leaves the
  // settings form of a first start.
  std::string cells = ReadFile(dir + "/c");
  EXPECT_TRUE(std::regex_search(cells, std::regex("^cells 30 .* time 12:00:00\\.5[0-9] mode 18\n")))
      << cells.substr(0, 80);
  // No settings file was placed beforehand, so finding one proves that the run reached its save.
  EXPECT_TRUE(test::FileExists(dir + "/GLWSETUP.BIN"));
}

TEST(HeadlessContractTest, EndAndStepsWriteTheDumpsAgainAfterADump) {
  // Copies each list because options are added to it in place. Both cases stop at one second: by
  // the script's end at @1, or after 250 steps of 4 ms.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--keys", "@0.5 dump @1 end"},
        std::vector<std::string>{"--keys", "@0.5 dump", "--steps", "250"}}) {
    std::string dir = ScratchDir();
    test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
    args.insert(args.begin(), "--headless");
    args.insert(args.end(), {"--dump-cells", "c"});
    test::RunResult run = RunGlimweft(args, dir);
    EXPECT_EQ(run.status, 0);
    // With --headless in front, args[2] is the key script, which names the failing case.
    EXPECT_NE(ReadFile(dir + "/c").find("time 12:00:01.00"), std::string::npos) << args[2];
  }
}

TEST(HeadlessContractTest, LimitKeepsAnEarlierDump) {
  std::string dir = ScratchDir();
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
  test::RunResult run =
      RunGlimweft({"--headless", "--keys", "@1 dump", "--limit", "2", "--dump-cells", "c"}, dir);
  EXPECT_EQ(run.status, 3);
  // Still the picture from one second: reaching the limit at two seconds does not write over it.
  // Without an earlier dump, as in the next test, the limit writes its own.
  EXPECT_NE(ReadFile(dir + "/c").find("time 12:00:01.00"), std::string::npos);
}

TEST(HeadlessContractTest, LimitEndsWithStatusThree) {
  std::string dir = ScratchDir();
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
  test::RunResult run = RunGlimweft({"--headless", "--limit", "2", "--dump-cells", "c"}, dir);
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(ReadFile(dir + "/c").find("time 12:00:02.00"), std::string::npos);
}

TEST(HeadlessContractTest, StepsCountPatternStepsAtThePace) {
  // At this pace a step takes 1 ms, so 2500 steps end at 2.5 seconds; the default pace would need
  // 10.
  Dumps d = RunHeadless({"--pace", "1000", "--steps", "2500"});
  EXPECT_EQ(d.status, 0);
  EXPECT_NE(d.cells.find("time 12:00:02.50"), std::string::npos);
}

}  // namespace
}  // namespace glw
