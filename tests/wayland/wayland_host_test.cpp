// Which host a run gets on a Wayland session: the Wayland host takes a
// resident run and a full-screen one there (the window cannot cover every
// output, nor see the desktop's idle time), and a plain run where the
// window cannot open; elsewhere the automatic choice stands. --fullscreen is declared by the
// window and the Wayland host alike: it leaves the choice between them.
#include "hosts/wayland/wayland_host.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/options.h"
#include "hosts/registry.h"

namespace glw::hosts::wayland {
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
  // A plain run: the window, or the terminal where the compositor does not
  // answer either.
  EXPECT_NE(Chosen({}, false), "wayland");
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

// The window is an X11 one: on a Wayland session where it cannot open (no
// X display named, or one that does not answer), a plain run goes to the
// compositor rather than the terminal; with Xwayland's display it stays
// the window's.
TEST_F(WaylandHostChoiceTest, APlainRunWithoutAnXDisplayGoesToTheCompositor) {
  char dir_template[] = "/tmp/glw-wayland-choice.XXXXXX";
  const char* dir = ::mkdtemp(dir_template);
  ASSERT_NE(dir, nullptr);
  const std::string runtime = dir;
  const std::string path = runtime + "/glw-compositor";
  // Connecting is all the choice asks of the compositor.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  const char* old_runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_runtime = old_runtime != nullptr ? old_runtime : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("WAYLAND_DISPLAY", "glw-compositor", 1);

  EXPECT_EQ(Chosen({}, false), "wayland");
  ::setenv("DISPLAY", ":glw-none", 1);  // named, but no server answers
  EXPECT_EQ(Chosen({}, false), "wayland");
  // Off a Wayland session the compositor is never chosen by itself.
  ::setenv("XDG_SESSION_TYPE", "x11", 1);
  EXPECT_NE(Chosen({}, false), "wayland");

  if (old_runtime != nullptr) {
    ::setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  ::close(listener);
  ::unlink(path.c_str());
  ::rmdir(dir);
}

TEST_F(WaylandHostChoiceTest, AnOptionOfSeveralHostsNarrowsTheChoiceToThem) {
  PlatformOptions options;
  std::string tail, error;
  ASSERT_TRUE(ParsePlatformOptions({"--fullscreen", "/T"}, options, tail, error)) << error;
  EXPECT_EQ(tail, "/T");
  EXPECT_TRUE(g_wayland_options.full_screen) << "each host that declares it takes it";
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
}  // namespace glw::hosts::wayland
