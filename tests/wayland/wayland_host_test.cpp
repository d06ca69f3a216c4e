// Which host a run gets on a Wayland session: the Wayland host takes a
// resident run and a full-screen one there (the window cannot cover every
// output, nor see the desktop's idle time); elsewhere, and for a plain
// window, the automatic choice stands. --fullscreen is declared by the
// window and the Wayland host alike: it leaves the choice between them.
#include "hosts/wayland/wayland_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/options.h"
#include "hosts/registry.h"

namespace glw::platform {
namespace {

class WaylandHostChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? value : "");
      set_.push_back(value != nullptr);
    }
    // A Wayland session whose display is not there: no window opens on it.
    ::setenv("WAYLAND_DISPLAY", "glw-no-such-display", 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (set_[i]) {
        ::setenv(kNames[i], saved_[i].c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  std::string Chosen(std::vector<std::string> args, bool resident) {
    PlatformOptions options;
    std::string tail, error;
    EXPECT_TRUE(ParsePlatformOptions(args, options, tail, error)) << error;
    options.resident = resident;
    const HostEntry* host = ChooseHost(options);
    return host ? host->name : "none";
  }
  static constexpr const char* kNames[] = {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DISPLAY",
                                           "SDL_VIDEODRIVER"};
  std::vector<std::string> saved_;
  std::vector<bool> set_;
};

TEST_F(WaylandHostChoiceTest, TheWaylandHostTakesResidentAndFullScreenRunsOnAWaylandSession) {
  EXPECT_EQ(Chosen({}, true), "wayland");
  EXPECT_EQ(Chosen({"--fullscreen"}, false), "wayland");
  EXPECT_NE(Chosen({}, false), "wayland");  // a plain run: a window, or the terminal
  EXPECT_EQ(Chosen({"--wayland"}, false), "wayland");
  if (FindHost("window") != nullptr) {
    EXPECT_EQ(Chosen({"--window"}, true), "window");  // asked for by name: refused later
  }
  // Off a Wayland session (an X display beside Xwayland's, say).
  ::setenv("XDG_SESSION_TYPE", "x11", 1);
  ::setenv("DISPLAY", ":glw-none", 1);
  EXPECT_NE(Chosen({}, true), "wayland");
  EXPECT_NE(Chosen({"--fullscreen"}, false), "wayland");
  if (FindHost("window") != nullptr) {
    EXPECT_EQ(Chosen({"--fullscreen"}, false), "window");
  }
}

TEST_F(WaylandHostChoiceTest, AnOptionOfSeveralHostsNarrowsTheChoiceToThem) {
  PlatformOptions options;
  std::string tail, error;
  ASSERT_TRUE(ParsePlatformOptions({"--fullscreen", "/T"}, options, tail, error)) << error;
  EXPECT_EQ(tail, "/T");
  EXPECT_TRUE(wayland::g_wayland_options.full_screen) << "each host that declares it takes it";
  if (FindHost("window") != nullptr) {
    EXPECT_TRUE(options.host.empty());
    EXPECT_EQ(options.host_choices, (std::vector<std::string>{"window", "wayland"}));
    // Then a host of the two by name.
    ASSERT_TRUE(ParsePlatformOptions({"--fullscreen", "--window"}, options, tail, error));
    EXPECT_EQ(options.host, "window");
  } else {
    EXPECT_EQ(options.host, "wayland");
  }
  EXPECT_FALSE(ParsePlatformOptions({"--fullscreen", "--headless"}, options, tail, error));
  EXPECT_NE(error.find("ask for different hosts"), std::string::npos) << error;
}

}  // namespace
}  // namespace glw::platform
