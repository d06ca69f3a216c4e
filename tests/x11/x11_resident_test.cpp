// The X11 resident layer against a private Xvfb server: the hot key grab,
// the idle time-out, which events count as activity, the installation
// query socket, and a whole install, pop-up and unload in a forked copy.
// Needs Xvfb and xdotool; without them the tests are skipped.
#include "hosts/x11_resident/x11_resident.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../test_support.h"
#include "hosts/headless/headless_host.h"
#include "hosts/resident_services/resident_socket.h"
#include "hosts/services/host_clock.h"
#include "hosts/x11_resident/x11_watch.h"
#include "machine/resident.h"

// Last: its macros (None, Bool) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace glw::hosts::x11_resident {
namespace {

// A private X server on a free display, and a private runtime directory.
class X11ResidentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_dir_ = test::ScratchDir();
    ::chmod(runtime_dir_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
    if (!test::OnPath("Xvfb") || !test::OnPath("xdotool")) {
      GTEST_SKIP() << "Xvfb and xdotool are needed for these tests";
    }
    server_ = test::StartXvfb("640x480x24", display_);
    ASSERT_TRUE(server_) << "Xvfb did not start";
    ::setenv("DISPLAY", display_.c_str(), 1);
  }

  void TearDown() override {
    StopServer();
    ::unsetenv("XDG_RUNTIME_DIR");
  }

  void StopServer() {
    if (server_) {
      server_->Signal(SIGTERM);
      server_->Wait();
    }
  }

  static void XDoTool(const std::vector<std::string>& args) {
    std::vector<std::string> line = {"xdotool"};
    line.insert(line.end(), args.begin(), args.end());
    ASSERT_EQ(test::RunChild(line).status, 0);
  }

  // Takes events until the count of activity events reaches `count`.
  static void TakeEventsUntil(X11Watch& watch, bool mouse, int64_t count) {
    for (int i = 0; i < 500 && watch.activity_events < count; ++i) {
      TakeX11Events(watch, mouse);
      if (watch.activity_events < count) ::usleep(10'000);
    }
  }

  std::string SocketPath() const {
    std::string path, reason;
    int error = 0;
    EXPECT_TRUE(ResidentSocketPath(display_, 55, path, error, reason)) << reason;
    return path;
  }

  std::string runtime_dir_;
  std::string display_;
  std::unique_ptr<test::ChildProcess> server_;
};

TEST_F(X11ResidentTest, AltTIsTakenByTheGrabAndPopsUp) {
  X11Watch watch;
  ASSERT_EQ(OpenX11Watch(watch, 20, 8), 0);
  std::thread typist([] { XDoTool({"key", "t", "shift+alt+t", "alt+t"}); });
  EXPECT_EQ(WaitForTrigger(watch, 1000, false), machine::kPopUpHotKey);
  typist.join();
  CloseX11Watch(watch);
}

TEST_F(X11ResidentTest, IdleTimeOutEndsTheWaitAfterItsTicks) {
  X11Watch watch;
  ASSERT_EQ(OpenX11Watch(watch, 20, 8), 0);
  int64_t start = MonotonicMicros();
  EXPECT_EQ(WaitForTrigger(watch, 36, false), machine::kPopUpIdle);
  // 36 ticks, the first of them partial: at least 35 whole ticks.
  EXPECT_GE(MonotonicMicros() - start, 35 * 54'925);
  CloseX11Watch(watch);
}

TEST_F(X11ResidentTest, KeysCountAlwaysButtonsOnlyWithTheMouseAndMotionNever) {
  X11Watch watch;
  ASSERT_EQ(OpenX11Watch(watch, 20, 8), 0);
  WatchActivity(watch, true, false);
  XDoTool({"mousemove", "10", "10", "mousemove", "200", "100", "click", "1", "key", "x"});
  TakeEventsUntil(watch, false, 2);
  EXPECT_EQ(watch.activity_events, 2);  // the x pressed and released
  WatchActivity(watch, true, true);
  XDoTool({"mousemove", "300", "300", "click", "1", "mousemove", "20", "20", "key", "y"});
  TakeEventsUntil(watch, true, 6);
  EXPECT_EQ(watch.activity_events, 6);  // the button and the y, each twice
  CloseX11Watch(watch);
}

// After a pop-up the focus is wherever the pop-up's window left it: on
// nothing when no window manager runs, so no key (not even the hot key)
// would reach anybody; the desktop's own choice otherwise.
TEST_F(X11ResidentTest, PopDownGivesTheFocusBackOnlyWhenNobodyHasIt) {
  Display* desktop = XOpenDisplay(nullptr);
  ASSERT_NE(desktop, nullptr);
  Window root = DefaultRootWindow(desktop);
  Window first = XCreateSimpleWindow(desktop, root, 0, 0, 50, 50, 0, 0, 0);
  Window second = XCreateSimpleWindow(desktop, root, 60, 0, 50, 50, 0, 0, 0);
  XMapWindow(desktop, first);
  XMapWindow(desktop, second);
  XSync(desktop, False);
  auto focus = [desktop] {
    Window window = None;
    int revert = 0;
    XGetInputFocus(desktop, &window, &revert);
    return window;
  };

  X11Watch watch;
  ASSERT_EQ(OpenX11Watch(watch, 20, 8), 0);
  struct Case {
    const char* what;
    bool destroy_first;   // the focused program went away meanwhile
    Window after_pop_up;  // the focus once the pop-up's window is gone
    Window expected;
  } cases[] = {
      {"nobody", false, None, first},
      {"the desktop chose", false, second, second},
      {"pointer root", false, PointerRoot, PointerRoot},
      {"the window went", true, None, PointerRoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XSetInputFocus(desktop, first, RevertToParent, CurrentTime);
    XSync(desktop, False);
    RememberDesktopFocus(watch);
    if (c.destroy_first) XDestroyWindow(desktop, first);  // the last case
    XSetInputFocus(desktop, c.after_pop_up, RevertToNone, CurrentTime);
    XSync(desktop, False);
    RestoreDesktopFocus(watch);
    EXPECT_EQ(focus(), c.expected);
  }
  CloseX11Watch(watch);
  XCloseDisplay(desktop);
}

// Connects to the resident copy and reads its answer, "GLIMWEFT(tm) 55 PID".
pid_t ResidentPid(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  pid_t pid = -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    pollfd answer{fd, POLLIN, 0};
    char text[64] = {};
    if (::poll(&answer, 1, 10000) > 0 && ::recv(fd, text, sizeof text - 1, 0) > 0) {
      std::sscanf(text, "GLIMWEFT(tm) 55 %d", &pid);
    }
  }
  ::close(fd);
  return pid;
}

bool GoneWithin(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (!test::FileExists(path)) return true;
    ::usleep(10'000);
  }
  return false;
}

// In a child process: install, and in the resident copy pop up at Alt-T and
// unload. The child's own part ends with the installation's status.
void InstallResidentCopy() {
  pid_t child = ::fork();
  if (child == 0) {
    machine::InstallHost(std::make_unique<headless::HeadlessHost>(headless::HeadlessOptions{}));
    machine::ResetResidentState();
    machine::g_resident.id = "GLIMWEFT(tm)";
    std::unique_ptr<machine::ResidentLayer> layer = MakeX11ResidentLayer();
    if (layer->FindResidentCopy(55) != 0) ::_exit(20);
    int16_t status = layer->Install(55, 20, 8);
    if (status != 0) ::_exit(30 + status);
    layer->WaitForPopUp(0, true);
    layer->Unload();
    ::_exit(40);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(X11ResidentTest, InstalledCopyAnswersPopsUpOnAltTAndUnloads) {
  InstallResidentCopy();
  std::string path = SocketPath();
  ASSERT_TRUE(test::FileExists(path));
  std::string reason;
  EXPECT_EQ(QueryResidentSocket(path, reason), 1);
  pid_t pid = ResidentPid(path);
  EXPECT_GT(pid, 0);
  XDoTool({"key", "alt+t"});
  EXPECT_TRUE(GoneWithin(path, 20));
  if (pid > 0) {
    for (int i = 0; i < 2000 && ::kill(pid, 0) == 0; ++i) ::usleep(10'000);
    EXPECT_NE(::kill(pid, 0), 0);
  }
}

TEST_F(X11ResidentTest, CopyEndsQuietlyOnSigtermAndWhenTheServerGoes) {
  InstallResidentCopy();
  std::string path = SocketPath();
  pid_t pid = ResidentPid(path);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_TRUE(GoneWithin(path, 20));

  InstallResidentCopy();
  ASSERT_TRUE(test::FileExists(path));
  StopServer();
  EXPECT_TRUE(GoneWithin(path, 20));
}

}  // namespace
}  // namespace glw::hosts::x11_resident
