// The platform options that screen-saver daemons and lockers pass: the
// single- and double-dash forms of -root and -window-id, the window named
// in XSCREENSAVER_WINDOW, and the settings directory's option and variable;
// and the values of the headless options, with the look-alikes that must be
// usage errors (impossible dates, signs, hexadecimal, blanks).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/headless/headless_options.h"
#include "hosts/options.h"
#include "hosts/registry.h"

namespace glw::hosts::headless {
namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedVariable {
 public:
  // A null value clears the variable, while "" sets it to an empty text. Only the pointer to the
  // name is kept, so the name must outlive the object; the tests pass literals.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Leaves the variable unset whatever it held before: a value inherited from the shell does not
  // come back.
  ~ScopedVariable() { ::unsetenv(name_); }

 private:
  const char* name_;
};

// Each row pairs a command line with one state of the variable. Ids may be decimal or hexadecimal:
// 0x400008 and 4194312 are the same window.
TEST(PlatformOptionsTest, HackModeFormsNameTheWindow) {
  struct Case {
    std::vector<std::string> args;
    // Null leaves the variable unset; "" sets it empty, which must still give the root window.
    const char* xscreensaver_window;
    bool ok;
    bool foreign;
    uint64_t window_id;
    const char* tail;
  } cases[] = {
      {{"-root"}, nullptr, true, true, 0, ""},  // the root window itself
      {{"--root"}, "0x1a00007", true, true, 0x1a00007, ""},
      {{"-root", "/B"}, "27262983", true, true, 27262983, "/B"},
      {{"-window-id", "0x400008"}, "0x99", true, true, 0x400008, ""},  // the option wins
      {{"--window-id", "4194312"}, nullptr, true, true, 4194312, ""},
      {{"--window-id", "0X40000A"}, nullptr, true, true, 0x40000A, ""},
      {{"-root"}, "", true, true, 0, ""},
      {{"-root"}, "window", false, false, 0, ""},
      {{"--root"}, "0x1FFFFFFFF", false, false, 0, ""},
      {{"--window-id", "0"}, nullptr, false, false, 0, ""},
      {{"--window-id", "-5"}, nullptr, false, false, 0, ""},
      {{"-rooted"}, nullptr, true, false, 0, "-rooted"},  // not ours: the command tail's
      {{"/T"}, "0x400008", true, false, 0, "/T"},         // the variable alone does nothing
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that its destructor clears the variable before the next row, and
    // ahead of the parse, which reads the environment.
    ScopedVariable window("XSCREENSAVER_WINDOW", c.xscreensaver_window);
    PlatformOptions options;
    std::string tail, error;
    const bool ok = ParsePlatformOptions(c.args, options, tail, error);
    const std::string name = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(ok, c.ok) << name << ": " << error;
    if (!ok) {
      // A refusal must carry a message. Nothing else is compared for refused rows, so their false,
      // 0 and "" are fillers.
      EXPECT_FALSE(error.empty()) << name;
      continue;
    }
    EXPECT_EQ(options.foreign_window, c.foreign) << name;
    EXPECT_EQ(options.window_id, c.window_id) << name;
    EXPECT_EQ(tail, c.tail) << name;
  }
}

// With neither option nor variable the directory stays empty. An empty argument list is allowed
// here because no label reads args[0], as the window test does.
TEST(PlatformOptionsTest, TheSettingsDirectoryOptionWinsOverTheVariable) {
  struct Case {
    std::vector<std::string> args;
    const char* variable;
    const char* want;
  } cases[] = {
      {{}, nullptr, ""},
      {{}, "/from/env", "/from/env"},
      {{"--settings-dir", "/from/option"}, "/from/env", "/from/option"},
      {{"--settings-dir", "/from/option"}, nullptr, "/from/option"},
  };
  for (const Case& c : cases) {
    ScopedVariable dir("GLIMWEFT_DIR", c.variable);
    PlatformOptions options;
    std::string tail, error;
    ASSERT_TRUE(ParsePlatformOptions(c.args, options, tail, error)) << error;
    EXPECT_EQ(options.settings_dir, c.want);
  }
}

// Puts --headless before the option under test and drops the tail and the message. Values of
// headless options land in the global g_headless_options, not in the options argument, so callers
// read them straight after a successful call.
bool Accepts(const std::string& option, const std::string& value, PlatformOptions& options) {
  std::string tail, error;
  return ParsePlatformOptions({"--headless", option, value}, options, tail, error);
}

// The good dates cover both leap rules: 2020 divides by 4, 2000 by 400. Among the bad ones, 1900
// divides by 100 but not by 400, so it has no 29 February.
TEST(PlatformOptionsTest, DatesMustBeOnTheCalendar) {
  struct Good {
    const char* text;
    int month, day, year;
  } good[] = {{"01-01-2000", 1, 1, 2000},
              {"02-29-2020", 2, 29, 2020},
              {"02-29-2000", 2, 29, 2000},
              {"12-31-1999", 12, 31, 1999},
              {"04-30-2021", 4, 30, 2021}};
  for (const Good& g : good) {
    PlatformOptions options;
    // ASSERT ends the test on a refusal, so the checks below never read fields left by an earlier
    // date.
    ASSERT_TRUE(Accepts("--date", g.text, options)) << g.text;
    EXPECT_EQ(g_headless_options.date.month, g.month) << g.text;
    EXPECT_EQ(g_headless_options.date.day, g.day) << g.text;
    EXPECT_EQ(g_headless_options.date.year, g.year) << g.text;
  }
  // Several rows keep the ten characters of a good date but put a sign or blank where a digit
  // belongs, as in "+1-01-2000"; a check of length alone would let them through.
  for (const char* bad :
       {"02-30-2020", "02-29-2019", "02-29-1900", "04-31-2000", "06-31-2000", "09-31-2000",
        "11-31-2000", "00-10-2000", "01-00-2000", "13-01-2000", "+1-01-2000", " 1-01-2000",
        "01-+1-2000", "01-01-+200", "01-01- 200", "1-01-2000", "01/01/2000", "01-01-20000"}) {
    PlatformOptions options;
    EXPECT_FALSE(Accepts("--date", bad, options)) << bad;
  }
}

TEST(PlatformOptionsTest, LimitsArePlainDecimalSeconds) {
  struct Good {
    const char* text;
    double seconds;
  } good[] = {{"5", 5},   {"0.5", 0.5}, {"3600", 3600}, {"1.25", 1.25},
              {"007", 7}, {".5", 0.5},  {"5.", 5}};
  for (const Good& g : good) {
    PlatformOptions options;
    ASSERT_TRUE(Accepts("--limit", g.text, options)) << g.text;
    // Exact comparison works because these values, 0.5 and 1.25 included, have exact binary forms.
    EXPECT_EQ(g_headless_options.limit_seconds, g.seconds) << g.text;
  }
  // Many of these are forms that strtod reads: "0X1p3" is 8 and "1e3" is 1000. The zeros and
  // 2000000000 are well formed but refused for their size.
  for (const char* bad : {"+5", "-5", "0x10", "0X1p3", "1e3", " 5", "5 ", "inf", "nan", "", ".",
                          "1.2.3", "0", "0.0", "2000000000"}) {
    PlatformOptions options;
    EXPECT_FALSE(Accepts("--limit", bad, options)) << bad;
  }
}

TEST(PlatformOptionsTest, StartTimesAreDigitsInTheirPlaces) {
  PlatformOptions options;
  ASSERT_TRUE(Accepts("--start-time", "23:59:59.99", options));
  // The LL makes the sum 64-bit: 86,399 seconds are 86,399,000,000 microseconds, beyond a 32-bit
  // int. The .99 are hundredths, 990,000 microseconds.
  EXPECT_EQ(g_headless_options.start_time_micros,
            ((23LL * 60 + 59) * 60 + 59) * 1'000'000 + 990'000);
  ASSERT_TRUE(Accepts("--start-time", "00:00:01", options));
  EXPECT_EQ(g_headless_options.start_time_micros, 1'000'000);
  // "24:00:00" and "01:60:00" are one past the last hour and minute; "1:00:00.00" lacks a digit of
  // the hour.
  for (const char* bad : {"+1:00:00", " 1:00:00", "01:+1:00.00", "01:00:00.+1", "24:00:00",
                          "01:60:00", "1:00:00.00"}) {
    EXPECT_FALSE(Accepts("--start-time", bad, options)) << bad;
  }
}

TEST(PlatformOptionsTest, AFrameRateNeedsARecording) {
  PlatformOptions options;
  std::string tail, error;
  EXPECT_FALSE(ParsePlatformOptions({"--headless", "--record-fps", "25"}, options, tail, error));
  EXPECT_EQ(error, "--record-fps needs --record (it is the recording's frame rate)");
  // The rate stands before --record and is still accepted, so the pair can only be judged once all
  // the arguments are read.
  EXPECT_TRUE(ParsePlatformOptions({"--headless", "--record-fps", "25", "--record", "out.gif"},
                                   options, tail, error))
      << error;
  EXPECT_EQ(options.record_fps, 25);
}

// A host's own option asks for that host; two hosts asked for, by name, by
// their options or by hack mode, are a usage error that names both.
TEST(PlatformOptionsTest, OptionsAskForTheirHostAndTwoHostsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* host;   // the host chosen; null: refused
    const char* error;  // a part of the refusal
  } cases[] = {
      {{"--steps", "5"}, "headless", ""},
      {{"--headless", "--keys", "q", "/S"}, "headless", ""},
      {{"--window", "--terminal"}, nullptr, "--window and --terminal ask for different hosts"},
      {{"--window", "--steps", "5"}, nullptr, "--window and --steps ask for different hosts"},
      {{"--dump-cells", "c.txt", "--terminal"}, nullptr, "(headless, terminal); choose one"},
      {{"-root", "--headless"}, nullptr, "hack mode (-root, -window-id)"},
      {{"--window-id", "0x400008", "--window"}, nullptr, "hack mode"},
      {{"--headless", "--headless"}, "headless", ""},
  };
  for (const Case& c : cases) {
    // Accepted rows need only the headless host and run in each build. A refused row is skipped
    // unless window, terminal and x11-saver are all present, even if it names fewer.
    if (c.host == nullptr && (FindHost("window") == nullptr || FindHost("terminal") == nullptr ||
                              FindHost("x11-saver") == nullptr)) {
      continue;  // this build lacks a host the case names
    }
    PlatformOptions options;
    std::string tail, error;
    const bool ok = ParsePlatformOptions(c.args, options, tail, error);
    // Reads args[1] unchecked, so each row needs at least two arguments.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(ok, c.host != nullptr) << error;
    if (ok) {
      EXPECT_EQ(options.host, c.host);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(PlatformOptionsTest, HelpAndVersionInTheirUsualFormsAndUnknownOptionsPointToHelp) {
  for (const char* arg : {"--help", "-h"}) {
    PlatformOptions options;
    std::string tail, error;
    ASSERT_TRUE(ParsePlatformOptions({arg}, options, tail, error)) << error;
    EXPECT_TRUE(options.help) << arg;
    EXPECT_EQ(tail, "") << arg;
  }
  for (const char* arg : {"--version", "-V"}) {
    PlatformOptions options;
    std::string tail, error;
    ASSERT_TRUE(ParsePlatformOptions({arg}, options, tail, error)) << error;
    EXPECT_TRUE(options.version) << arg;
  }
  PlatformOptions options;
  std::string tail, error;
  EXPECT_FALSE(ParsePlatformOptions({"--colour"}, options, tail, error));
  EXPECT_EQ(error, "unknown option --colour; try --help");
  // A long value is quoted cut, not in full.
  EXPECT_FALSE(ParsePlatformOptions({"--pace", std::string(100'000, '9')}, options, tail, error));
  // The value alone has 100,000 characters, so staying under 120 proves the cut; a failure prints
  // at most 200 of them.
  EXPECT_LT(error.size(), 120u) << error.substr(0, 200);
  // Every option of the build has its one line, and so has every host.
  const std::vector<std::string> help = HelpLines();
  for (const char* name : {"--pace", "--settings-dir", "--steps", "--headless", "--list-hosts"}) {
    EXPECT_TRUE(std::any_of(help.begin(), help.end(), [&](const std::string& line) {
      // The leading blanks tie the match to the start of a line, and the blank after the name
      // keeps a longer option with the same beginning from matching.
      return line.starts_with(std::string("  ") + name + " ");
    })) << name;
  }
}

}  // namespace
}  // namespace glw::hosts::headless
