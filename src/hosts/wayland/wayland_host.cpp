#include "hosts/wayland/wayland_host.h"

#include <unistd.h>
#include <wayland-client.h>

#include <cmath>
#include <cstdio>

#include "hosts/registry.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/pc_keyboard.h"
#include "hosts/services/quit_signals.h"
#include "machine/screen.h"

namespace glw::hosts::wayland {
namespace {

// The PC's cursor blinks about twice a second: 16 frames on, 16 off at 70 Hz.
constexpr int64_t kBlinkHalfMicros = 16 * 1'000'000 / 70;
// Pointer motion within this many pixels is a hand resting on the mouse.
constexpr double kPointerSlack = 8;
constexpr int kDisplayLostStatus = 1;

WaylandHost* g_current = nullptr;

bool IsColorType(int monitor_type) {
  return monitor_type == 3 || monitor_type == 5 || monitor_type == 7 || monitor_type == 9 ||
         monitor_type == 10;
}

}  // namespace

WaylandHost::WaylandHost(const PlatformOptions& options, const WaylandOptions& own)
    : RealTimeHost(options.pace, kSixtiethMicros),
      covers_(display_, picture_),
      keys_only_(own.keys_only),
      blink_epoch_us_(MonotonicMicros()) {
  machine::ResetScreen(TextRows(), TextVideoMode());
  picture_.SetSquarePixels(own.square_pixels);
  g_current = this;
  display_.key_pressed = [this](const KeyPress& press) { OnKey(press); };
  display_.pointer = [this](const PointerEvent& event) { OnPointer(event); };
  display_.outputs_changed = [this] { covers_.FollowOutputs(); };
}

WaylandHost::~WaylandHost() {
  Shutdown();
  if (g_current == this) g_current = nullptr;
}

WaylandHost* WaylandHost::Current() {
  return g_current;
}

bool WaylandHost::Open(bool resident, std::string& error) {
  if (!display_.Connect(error)) return false;
  const std::string missing = display_.Missing(resident);
  if (!missing.empty()) {
    error = std::string(resident ? "resident mode" : "the full-screen saver") +
            " cannot run on the Wayland display " + display_.Name() + ": its compositor offers " +
            missing;
    return false;
  }
  InstallQuitSignals();
  return true;
}

void WaylandHost::MonitorTypeChosen(int monitor_type) {
  const bool monochrome = !IsColorType(monitor_type);
  picture_.SetMonochrome(monochrome);
  if (monochrome && !machine::g_screen.graphics) machine::g_screen.video_mode = 7;
}

// ---- the real-time loop's hooks --------------------------------------------

void WaylandHost::TakeEvents() {
  if (!display_.Connected()) return;
  if (!display_.ReadEvents()) DisplayLost();
  display_.RepeatKeys(MonotonicMicros());
  if (covers_.CloseAsked()) {
    covers_.ForgetCloseAsked();
    // The compositor's close ends a foreground run; a pop-up goes down as
    // for any other key.
    if (resident_copy_) {
      Keys().Push(kPointerKey);
    } else {
      ended_ = true;
    }
  }
}

picture::CursorMark WaylandHost::CursorAt(int64_t now_us) const {
  return picture::VisibleCursor(machine::g_screen,
                                (now_us - blink_epoch_us_) / kBlinkHalfMicros % 2 == 0);
}

int64_t WaylandHost::NextBlinkChange(int64_t now_us) const {
  if (machine::g_screen.graphics || !machine::g_screen.cursor_visible) return kNever;
  return blink_epoch_us_ + ((now_us - blink_epoch_us_) / kBlinkHalfMicros + 1) * kBlinkHalfMicros;
}

int64_t WaylandHost::FrameWantedAt(int64_t now_us) {
  // Before the program goes resident (the settings form of a first start,
  // the /P question) its screen shows as in a foreground run.
  if (!covers_.Shown()) return resident_copy_ ? kNever : now_us;
  if (covers_.NeedsFrame()) return now_us;
  if (!covers_.CanPresent()) return kNever;  // the compositor's release wakes the loop
  return picture_.Outdated(CursorAt(now_us)) ? now_us : NextBlinkChange(now_us);
}

void WaylandHost::Present(int64_t now_us) {
  if (!covers_.Shown()) {
    covers_.Show();  // the surfaces come up when there is something to show
    return;
  }
  covers_.Present(now_us, CursorAt(now_us));
  if (display_.Lost()) DisplayLost();
}

void WaylandHost::AddDescriptors(WaitSet& set) {
  if (!display_.Connected()) return;
  if (!display_.Flush()) DisplayLost();
  set.Add(display_.Fd());
}

int64_t WaylandHost::LongestSleepMicros() {
  const int64_t repeat = display_.NextRepeatUs();
  if (repeat == WaylandDisplay::kNoRepeat) return kNever;
  return std::max<int64_t>(repeat - MonotonicMicros(), 0);
}

// ---- keys and the pointer ----------------------------------------------------

void WaylandHost::OnKey(const KeyPress& press) {
  if (!covers_.Shown()) return;
  const KeyDownMeaning meaning = MeaningOfKeyDown(press.key, press.modifiers);
  if (meaning.kind == KeyDownMeaning::Kind::kKey) {
    Keys().Push(meaning.key);  // a full queue drops the key, as the PC's does
  } else if (meaning.kind == KeyDownMeaning::Kind::kNone && KeyDownMayTypeText(press.key)) {
    std::string_view text(press.text);
    machine::KeyText key;
    while (NextTextKey(text, key)) Keys().Push(key);
  }
}

// Motion beyond a few pixels from where the pointer was first seen, onto
// another of the surfaces, or a click, ends a pattern as an "other key"
// would; in a menu or a question the mouse does nothing.
void WaylandHost::OnPointer(const PointerEvent& event) {
  if (!covers_.Shown() || keys_only_) return;
  bool moved = event.kind == PointerEvent::Kind::kButton;
  if (event.kind == PointerEvent::Kind::kEnter) {
    moved = pointer_seen_ && event.surface != pointer_surface_;
    if (!pointer_seen_ || moved) pointer_surface_ = event.surface;
  }
  if (!pointer_seen_ || (event.kind == PointerEvent::Kind::kEnter && !moved)) {
    pointer_seen_ = event.kind != PointerEvent::Kind::kButton;
    pointer_x_ = event.x;
    pointer_y_ = event.y;
  } else if (event.kind == PointerEvent::Kind::kMotion) {
    moved = std::fabs(event.x - pointer_x_) > kPointerSlack ||
            std::fabs(event.y - pointer_y_) > kPointerSlack;
  }
  if (!moved) return;
  pointer_x_ = event.x;
  pointer_y_ = event.y;
  if (Drawing()) Keys().Push(kPointerKey);
}

// ---- resident mode -------------------------------------------------------

void WaylandHost::ResidentDetach() {
  resident_copy_ = true;
  covers_.Hide();
  Keys().Clear();
}

void WaylandHost::ResidentPopUp() {
  Keys().Clear();
  pointer_seen_ = false;
  pointer_surface_ = nullptr;
  picture_.RedrawAll();
  covers_.Show();
}

void WaylandHost::ResidentPopDown() {
  covers_.Hide();
  display_.StopRepeat();
  Keys().Clear();
}

// ---- the rest --------------------------------------------------------------

void WaylandHost::DisplayLost() {
  if (!resident_copy_) machine::WriteErrorLine("the display went away.");
  std::fflush(nullptr);
  SayLastWords();
  ::_exit(resident_copy_ ? 0 : kDisplayLostStatus);
}

void WaylandHost::ShellLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void WaylandHost::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  covers_.Hide();
  RestoreQuitSignals();
  std::fflush(stdout);
}

namespace {

std::unique_ptr<machine::Host> MakeWaylandHost(const PlatformOptions& options, std::string& error) {
  auto host = std::make_unique<WaylandHost>(options, g_wayland_options);
  if (!host->Open(options.resident, error)) return nullptr;
  return host;
}

// A plain run comes here only where the window cannot open: a compositor
// that does not answer leaves it to the terminal.
bool CompositorAnswers() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  wl_display_disconnect(display);
  return true;
}

}  // namespace

extern "C" const HostCode glw_host_code_wayland{.usable_here = CompositorAnswers,
                                                .make = MakeWaylandHost};

}  // namespace glw::hosts::wayland
