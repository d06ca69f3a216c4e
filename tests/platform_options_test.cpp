// The platform options that screen-saver daemons and lockers pass: the
// single- and double-dash forms of -root and -window-id, the window named
// in XSCREENSAVER_WINDOW, and the settings directory's option and variable.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "hosts/options.h"

namespace glw::platform {
namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() { ::unsetenv(name_); }

 private:
  const char* name_;
};

TEST(PlatformOptionsTest, HackModeFormsNameTheWindow) {
  struct Case {
    std::vector<std::string> args;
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
    ScopedVariable window("XSCREENSAVER_WINDOW", c.xscreensaver_window);
    PlatformOptions options;
    std::string tail, error;
    const bool ok = ParsePlatformOptions(c.args, options, tail, error);
    const std::string name = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(ok, c.ok) << name << ": " << error;
    if (!ok) {
      EXPECT_FALSE(error.empty()) << name;
      continue;
    }
    EXPECT_EQ(options.foreign_window, c.foreign) << name;
    EXPECT_EQ(options.window_id, c.window_id) << name;
    EXPECT_EQ(tail, c.tail) << name;
  }
}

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

}  // namespace
}  // namespace glw::platform
