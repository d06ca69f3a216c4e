#include "hosts/window/window_host.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "hosts/registry.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/pc_keyboard.h"
#include "hosts/services/quit_signals.h"
#include "hosts/window/key_mapping.h"
#include "hosts/window/monitors.h"
#include "hosts/window/wayland_seat.h"
#include "hosts/window/x11_desktop.h"
#include "machine/screen.h"
#include "machine/video.h"

namespace glw::platform {

namespace window {
namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The pointer may stray this far, in desktop pixels, before it ends the run:
// a desk knocked, an optical mouse's jitter, do not.
constexpr int kPointerSlackPixels = 10;

void PrepareSdl() {
  // The program's own handlers turn SIGINT and SIGTERM into a quit request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // whole-number scaling, crisp
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's own surface, not a texture in GL: on a software GL that
  // costs a whole-window copy a frame, where the surface sends only what
  // changed.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL asks D-Bus about the desktop; with no session bus to find, libdbus
  // would start one of its own (dbus-daemon --autolaunch) that outlives us.
  // An address it cannot use makes it go without.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool bus_at_hand = EnvironmentSet("DBUS_SESSION_BUS_ADDRESS") ||
                           (runtime != nullptr && *runtime != '\0' &&
                            ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0);
  if (!bus_at_hand) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Starts SDL's video on a driver that puts a window where someone sees it.
// Left to itself SDL falls back to its offscreen driver where no desktop
// answers, and the program would run unseen, deaf to every key; it would
// also try Wayland where none is announced, whose library then complains
// on stderr. A driver named in SDL_VIDEODRIVER (the tests' offscreen one)
// is taken as asked.
bool StartVideoDriver(std::string& error) {
  IgnoreBrokenPipes();
  if (EnvironmentSet("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  std::string asked, seatless;
  for (auto [driver, variable] : {std::pair{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}}) {
    if (!EnvironmentSet(variable)) continue;
    // A Wayland display that is not a path lives in $XDG_RUNTIME_DIR: none
    // there, none to reach.
    const bool reachable = std::string_view(variable) != "WAYLAND_DISPLAY" ||
                           std::getenv(variable)[0] == '/' || EnvironmentSet("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (std::string_view(driver) == "x11") KeepComposeTableCached();
    // SDL's Wayland driver would crash on a compositor without a seat.
    std::string no_seat;
    if (reachable && std::string_view(variable) == "WAYLAND_DISPLAY" &&
        !WaylandSeatOffered(no_seat)) {
      seatless = no_seat;
      continue;
    }
    if (reachable && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (std::string_view(driver) == "x11") {
      // A server that answers but has nothing to show a window on.
      const std::string why = DisplayWithoutMonitors();
      if (!why.empty()) {
        error = std::string("cannot open a window on the display DISPLAY=") +
                std::getenv(variable) + ": " + why;
        return false;
      }
    }
    asked += std::string(asked.empty() ? "" : " or ") + variable + "=" + std::getenv(variable);
  }
  if (!seatless.empty() && asked.empty()) {
    error = "cannot open a window: " + seatless;
    return false;
  }
  error = asked.empty()
              ? "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
              : "cannot open a window: no display answers at " + asked;
  return false;
}

}  // namespace

WindowHost::WindowHost(const PlatformOptions& options, const WindowOptions& own)
    : RealTimeHost(options.pace, kSixtiethMicros),
      presenter_(own.fullscreen),
      keys_only_(own.keys_only) {
  presenter_.SetSquarePixels(own.square_pixels);
  ResetScreen(TextRows(), TextVideoMode());
}

WindowHost::~WindowHost() {
  Shutdown();
}

bool WindowHost::Open(std::string& error) {
  if (!StartVideo(error) || !MakeWindow(false, error)) {
    StopVideo();
    SDL_Quit();
    return false;
  }
  InstallQuitSignals();
  return true;
}

bool WindowHost::StartVideo(std::string& error) {
  if (video_) return true;
  PrepareSdl();
  // The display probe leaves SDL's video running for the host it chose:
  // starting it is most of the time to the first picture.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !StartVideoDriver(error)) return false;
  EndRunWhenDisplayIsLost(resident_copy_);
  PassDesktopEvents();
  video_ = true;
  return true;
}

bool WindowHost::MakeWindow(bool pop_up, std::string& error) {
  connection_fd_ = -2;
  return presenter_.MakeWindow(pop_up, error);
}

void WindowHost::CloseWindow() {
  presenter_.CloseWindow();
  connection_fd_ = -2;
}

void WindowHost::StopVideo() {
  CloseWindow();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_ = false;
}

void WindowHost::MonitorTypeChosen(int monitor_type) {
  const bool monochrome = !ColorMonitorType(monitor_type);
  presenter_.SetMonochrome(monochrome);
  // A monochrome adapter's text mode is mode 7.
  if (monochrome && !g_screen.graphics) g_screen.video_mode = 7;
}

// ---- the real-time loop's hooks --------------------------------------------

void WindowHost::TakeEvents() {
  if (!video_) return;
  SDL_Event event;
  bool moved = false, pressed = false;
  while (SDL_PollEvent(&event)) {
    moved = moved || event.type == SDL_MOUSEMOTION;
    pressed = pressed || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEWHEEL;
    HandleEvent(event);
  }
  WatchPointer(moved, pressed);
  if (QuitSignalled()) Quit();
  presenter_.FollowMonitors(MonotonicMicros());
}

int64_t WindowHost::FrameWantedAt(int64_t now_us) {
  return quitting_ ? kNever : presenter_.FrameWantedAt(now_us);
}

void WindowHost::Present(int64_t /*now_us*/) {
  presenter_.PresentNow();
}

void WindowHost::AddDescriptors(WaitSet& set) {
  if (video_) set.Add(ConnectionFd());
  if (video_ && presenter_.PopUp()) set.Add(MonitorChangeFd());
}

// A desktop whose connection cannot be waited on is looked at once a frame.
int64_t WindowHost::LongestSleepMicros() {
  return video_ && ConnectionFd() < 0 ? kSixtiethMicros : kNever;
}

// The desktop's connection, where the video driver has one to wait on.
int WindowHost::ConnectionFd() {
  if (connection_fd_ != -2) return connection_fd_;
  connection_fd_ = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (Window() != nullptr && SDL_GetWindowWMInfo(Window(), &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
    connection_fd_ = ConnectionNumber(info.info.x11.display);
  }
#endif
  return connection_fd_;
}

void WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          presenter_.NeedsRender();  // the whole window again, letterbox and all
          break;
        default:
          break;
      }
      break;
    case SDL_SYSWMEVENT:
      switch (ReadDesktopEvent(*event.syswm.msg, Window())) {
        case DesktopEvent::kWindowDestroyed:
          closed_ = true;  // as good as closed: nothing of the run can be seen
          break;
        case DesktopEvent::kWindowMapped:
          // A notification or another program's window must not stay above
          // the pop-up.
          if (presenter_.PopUp()) RaiseWindow(Window());
          break;
        case DesktopEvent::kOther:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      presenter_.RedrawAll();
      break;
    case SDL_KEYDOWN: {
      KeyDownMeaning meaning = MapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      key_down_taken_ =
          meaning.kind == KeyDownMeaning::Kind::kKey && KeyDownMayTypeText(event.key.keysym.sym);
      if (meaning.kind == KeyDownMeaning::Kind::kToggleFullScreen) {
        if (!event.key.repeat) presenter_.ToggleFullScreen();
      } else if (meaning.kind == KeyDownMeaning::Kind::kKey) {
        Keys().Push(meaning.key);  // a full queue drops the key, as the PC's does
      }
      break;
    }
    case SDL_TEXTINPUT: {
      if (key_down_taken_) {
        key_down_taken_ = false;
        break;
      }
      std::string_view text(event.text.text);
      KeyText key;
      while (NextTextKey(text, key)) Keys().Push(key);
      break;
    }
    default:
      break;
  }
}

// The pointer's place is read on the desktop, not in the window: the window
// moving or growing under a pointer that stays put (Alt-Enter) is no motion.
void WindowHost::WatchPointer(bool moved, bool pressed) {
  if (keys_only_ || !Drawing() || Window() == nullptr) {
    pointer_anchored_ = false;
    return;
  }
  if (!pointer_anchored_) {
    // The pattern starts (or goes on after a short-cut key or a menu): where
    // the pointer stands now is where it rests.
    PointerOnDesktop(Window(), pointer_x_, pointer_y_);
    pointer_anchored_ = true;
    moved = false;
  }
  if (moved) {
    int x = 0, y = 0;
    PointerOnDesktop(Window(), x, y);
    moved = std::abs(x - pointer_x_) > kPointerSlackPixels ||
            std::abs(y - pointer_y_) > kPointerSlackPixels;
  }
  if ((moved || pressed) && Keys().Empty()) Keys().Push(kPointerKey);
}

// The program leaves through its normal path; nothing more of it is shown.
void WindowHost::Quit() {
  if (quitting_) return;
  quitting_ = true;
  presenter_.Hide();
  tones_.Stop();
}

// ---- speaker ---------------------------------------------------------------

void WindowHost::ToneOn(int hz, int /*ticks*/) {
  if (!quitting_) tones_.Start(hz);
}

void WindowHost::ToneOff() {
  tones_.Stop();
}

// ---- resident mode -------------------------------------------------------

void WindowHost::ResidentDetach() {
  resident_copy_ = true;
  tones_.Close();
  StopVideo();
  SDL_Quit();
  Keys().Clear();
}

void WindowHost::ResidentPopUp() {
  std::string error;
  CloseWindow();
  if (!StartVideo(error) || !MakeWindow(true, error)) {
    WriteErrorLine(error);
    return;
  }
  Keys().Clear();
  key_down_taken_ = false;
  quitting_ = false;
  WatchWindowsMappedOver(Window());
  PresentNow();
}

void WindowHost::ResidentPopDown() {
  // The desktop shows again once the pop-up is unmapped, so that goes to
  // the server first; letting go of the grabs and closing follow.
  presenter_.Hide();
  if (Window() != nullptr) {
    SDL_SetWindowKeyboardGrab(Window(), SDL_FALSE);
    SDL_SetWindowGrab(Window(), SDL_FALSE);
  }
  tones_.Stop();
  StopVideo();
  Keys().Clear();
}

// ---- the rest --------------------------------------------------------------

void WindowHost::ShellLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void WindowHost::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  tones_.Close();
  StopVideo();
  SDL_Quit();
  RestoreQuitSignals();
  std::fflush(stdout);
}

}  // namespace window

#if defined(__SANITIZE_ADDRESS__)
// The D-Bus connection that SDL opens for the desktop keeps a buffer past
// SDL_Quit; it is not this program's leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

bool WindowDisplayReachable() {
  if (!window::EnvironmentSet("DISPLAY") && !window::EnvironmentSet("WAYLAND_DISPLAY")) {
    return false;
  }
  window::PrepareSdl();
  std::string error;
  // Left running when it works: the window host, chosen next, uses it.
  if (window::StartVideoDriver(error)) return true;
  SDL_Quit();
  return false;
}

WindowOptions g_window_options;

std::unique_ptr<Host> MakeWindowHost(const PlatformOptions& options, std::string& error) {
  auto host = std::make_unique<window::WindowHost>(options, g_window_options);
  if (!host->Open(error)) return nullptr;
  return host;
}

namespace {
const OptionSpec kWindowOptionSpecs[] = {
    {"--fullscreen", nullptr, "start full screen (Alt-Enter toggles it)",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_window_options.fullscreen = true;
     }},
    {"--keys-only", nullptr, "only a key ends the run, not the pointer moved or a button",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_window_options.keys_only = true;
     }},
    {"--square-pixels", nullptr, "show the text screen with square pixels, not at 4:3",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_window_options.square_pixels = true;
     }},
};
}  // namespace

extern const HostEntry kHost_window{.name = "window",
                                    .help = "a window on the desktop (chosen where one opens)",
                                    .auto_order = 1,
                                    .usable_here = WindowDisplayReachable,
                                    .options = kWindowOptionSpecs,
                                    .reset_options = [] { g_window_options = WindowOptions{}; },
                                    .make = MakeWindowHost,
                                    .resident_layer = "x11"};

}  // namespace glw::platform
