// Whole runs of the program on the graphics screen: each graphics pattern,
// selected through the settings file, draws the same picture from the same
// start time, and something at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "program/control/settings.h"
#include "test_support.h"

namespace glw {
namespace {

using test::ReadFile;
using test::RunGlimweft;
using test::ScratchDir;

struct PatternRun {
  int status;
  std::string pixels;
  std::string cells_header;
};

// Settings go to disk before the run because the command line does not name the pattern; both
// dumps are read back from the same directory.
PatternRun RunPattern(int pattern, const std::string& start_time) {
  std::string dir = ScratchDir();
  SettingsRecord record;
  record.PatternNumber = static_cast<int16_t>(pattern);
  SettingsBytes bytes = EncodeSettings(record);
  test::WriteFile(dir + "/" + kSettingsFileName, std::string(bytes.begin(), bytes.end()));
  test::RunResult result =
      RunGlimweft({"--headless", "/MONTYPE=7", "--start-time", start_time, "--steps", "600",
                   "--dump-pixels", "shot.pgm", "--dump-cells", "cells.txt"},
                  dir);
  std::string cells = ReadFile(dir + "/cells.txt");
  // Keeps the first line of the cell dump; without a newline, find returns npos and the whole text
  // is kept.
  return PatternRun{result.status, ReadFile(dir + "/shot.pgm"), cells.substr(0, cells.find('\n'))};
}

class GraphicsPatternRunTest : public ::testing::TestWithParam<int> {};

TEST_P(GraphicsPatternRunTest, SameStartSamePicture) {
  const int pattern = GetParam();
  PatternRun first = RunPattern(pattern, "09:30:00.00");
  PatternRun second = RunPattern(pattern, "09:30:00.00");
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(second.status, 0);
  // 307200 is 640 x 480 at one byte a pixel. The size must be larger because a PGM header comes
  // first, and the check keeps the subtraction below from wrapping.
  ASSERT_GT(first.pixels.size(), 307200u);
  EXPECT_TRUE(first.pixels == second.pixels) << "pattern " << pattern;
  EXPECT_EQ(first.cells_header, second.cells_header);
  // Taking the raster from the end avoids parsing the header.
  std::string raster = first.pixels.substr(first.pixels.size() - 307200);
  int drawn =
      static_cast<int>(std::count_if(raster.begin(), raster.end(), [](char c) { return c != 0; }));
  EXPECT_GT(drawn, 1000) << "pattern " << pattern;  // the banner alone is less
  PatternRun other = RunPattern(pattern, "17:45:12.34");
  EXPECT_EQ(other.status, 0);
  EXPECT_FALSE(other.pixels == first.pixels) << "another start time draws another picture";
}

// The end of Range is exclusive, so patterns 7 to 20 run.
INSTANTIATE_TEST_SUITE_P(EveryGraphicsPattern, GraphicsPatternRunTest, ::testing::Range(7, 21));

}  // namespace
}  // namespace glw
