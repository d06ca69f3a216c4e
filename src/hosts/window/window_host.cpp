#include "hosts/window/window_host.h"

#include <cstdio>
#include <cstdlib>

#include "hosts/registry.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/pc_keyboard.h"
#include "hosts/services/quit_signals.h"
#include "hosts/window/key_mapping.h"
#include "hosts/window/x11_desktop.h"
#include "machine/screen.h"
#include "machine/video.h"

namespace glw::hosts::window {

namespace {

// The pointer may stray this far, in desktop pixels, before it ends the run:
// a desk knocked, an optical mouse's jitter, do not.
constexpr int kPointerSlackPixels = 10;

}  // namespace

WindowHost::WindowHost(const PlatformOptions& options, const WindowOptions& own)
    : RealTimeHost(options.pace, kSixtiethMicros),
      presenter_(window_, own.fullscreen),
      keys_only_(own.keys_only) {
  presenter_.SetSquarePixels(own.square_pixels);
  machine::ResetScreen(TextRows(), TextVideoMode());
}

WindowHost::~WindowHost() {
  Shutdown();
}

bool WindowHost::Open(std::string& error) {
  if (!MakeWindow(false, error)) {
    CloseDisplay();
    return false;
  }
  InstallQuitSignals();
  return true;
}

bool WindowHost::MakeWindow(bool pop_up, std::string& error) {
  if (!window_.Connected()) {
    IgnoreBrokenPipes();
    if (!window_.Connect(error)) return false;
    EndRunWhenDisplayIsLost(resident_copy_);
  }
  return presenter_.MakeWindow(pop_up, error);
}

void WindowHost::CloseDisplay() {
  presenter_.CloseWindow();
  window_.Disconnect();
}

void WindowHost::MonitorTypeChosen(int monitor_type) {
  const bool monochrome = !machine::ColorMonitorType(monitor_type);
  presenter_.SetMonochrome(monochrome);
  // A monochrome adapter's text mode is mode 7.
  if (monochrome && !machine::g_screen.graphics) machine::g_screen.video_mode = 7;
}

// ---- the real-time loop's hooks --------------------------------------------

void WindowHost::TakeEvents() {
  WindowEvent event;
  bool moved = false, pressed = false;
  while (window_.NextEvent(event)) {
    moved = moved || event.kind == WindowEvent::Kind::kPointerMoved;
    pressed = pressed || event.kind == WindowEvent::Kind::kPointerPressed;
    HandleEvent(event);
  }
  WatchPointer(moved, pressed);
  if (QuitSignalled()) Quit();
}

int64_t WindowHost::FrameWantedAt(int64_t now_us) {
  return quitting_ ? kNever : presenter_.FrameWantedAt(now_us);
}

void WindowHost::Present(int64_t /*now_us*/) {
  presenter_.PresentNow();
}

void WindowHost::AddDescriptors(WaitSet& set) {
  set.Add(window_.ConnectionFd());
}

void WindowHost::HandleEvent(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::kClose:
    case WindowEvent::Kind::kGone:  // as good as closed: nothing of the run can be seen
      closed_ = true;
      break;
    case WindowEvent::Kind::kExposed:
      presenter_.Exposed();
      // The keys' input method is opened once the first picture shows:
      // reading the Compose table is the longest part of a start.
      if (presenter_.Shown()) window_.OpenInputMethod();
      break;
    case WindowEvent::Kind::kPlaced:
      presenter_.NeedsRender();  // the whole window again, letterbox and all
      break;
    case WindowEvent::Kind::kWindowMapped:
      // A notification or another program's window must not stay above
      // the pop-up.
      if (presenter_.PopUp()) window_.Raise();
      break;
    case WindowEvent::Kind::kScreenChanged:
      presenter_.ScreenChanged();
      break;
    case WindowEvent::Kind::kKey: {
      const KeyDownMeaning meaning = MapKeyDown(event.base_keysym, event.modifiers);
      if (meaning.kind == KeyDownMeaning::Kind::kToggleFullScreen) {
        if (!event.repeat) presenter_.ToggleFullScreen();
      } else if (meaning.kind == KeyDownMeaning::Kind::kKey) {
        Keys().Push(meaning.key);  // a full queue drops the key, as the PC's does
      } else {
        std::string_view text = event.Text();
        machine::KeyText key;
        while (NextTextKey(text, key)) Keys().Push(key);
      }
      break;
    }
    case WindowEvent::Kind::kPointerMoved:
    case WindowEvent::Kind::kPointerPressed:  // WatchPointer's, after the pump
    case WindowEvent::Kind::kNone:
      break;
  }
}

// The pointer's place is read on the desktop, not in the window: the window
// moving or growing under a pointer that stays put (Alt-Enter) is no motion.
// Reading it also lets the server send the next motion.
void WindowHost::WatchPointer(bool moved, bool pressed) {
  if (keys_only_ || !Drawing() || !window_.Exists()) {
    pointer_anchored_ = false;
    return;
  }
  if (!pointer_anchored_) {
    // The pattern starts (or goes on after a short-cut key or a menu): where
    // the pointer stands now is where it rests.
    window_.Pointer(pointer_x_, pointer_y_);
    pointer_anchored_ = true;
    moved = false;
  }
  if (moved) {
    int x = 0, y = 0;
    window_.Pointer(x, y);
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
  CloseDisplay();
  Keys().Clear();
}

void WindowHost::ResidentPopUp() {
  std::string error;
  presenter_.CloseWindow();
  if (!MakeWindow(true, error)) {
    machine::WriteErrorLine(error);
    return;
  }
  Keys().Clear();
  quitting_ = false;
  PresentNow();
}

void WindowHost::ResidentPopDown() {
  // The desktop shows again once the pop-up is unmapped, so that goes to
  // the server first; closing follows.
  presenter_.Hide();
  tones_.Stop();
  CloseDisplay();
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
  CloseDisplay();
  RestoreQuitSignals();
  std::fflush(stdout);
}

bool WindowDisplayReachable() {
  // Left open when it works: the window host, chosen next, uses it.
  return ProbeDisplay();
}

std::unique_ptr<machine::Host> MakeWindowHost(const PlatformOptions& options, std::string& error) {
  auto host = std::make_unique<WindowHost>(options, g_window_options);
  if (!host->Open(error)) return nullptr;
  return host;
}

extern "C" const HostCode glw_host_code_window{.usable_here = WindowDisplayReachable,
                                               .make = MakeWindowHost};

}  // namespace glw::hosts::window
