/*
 * Draws the screen model in the page's canvas, queues the page's keys and times the saver's idle
 * wait. TakeEvents empties the page's key queue and follows the screen area; FrameWantedAt asks
 * for a frame when the picture is outdated, and Present has the canvas hand over what changed. The
 * saver installs with ResidentDetach, then goes round WaitUntilIdle, ResidentPopUp and
 * ResidentPopDown. These share the flags that decide whether the screen is shown, and the time
 * from which idleness counts.
 */
#include "hosts/browser/browser_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hosts/browser/browser_keys.h"
#include "hosts/browser/browser_page.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/pc_keyboard.h"
#include "machine/clock.h"
#include "machine/screen.h"
#include "machine/video.h"

namespace glw::hosts::browser {
namespace {

// Show passes the address of the first rectangle's x as a flat int array, so padding or a further
// field would shift the rectangles after it.
static_assert(sizeof(picture::PixelRect) == 4 * sizeof(int), "the page reads four ints a part");

double TicksInSeconds(uint16_t ticks) {
  return static_cast<double>(machine::TickBoundaryMicros(ticks)) / 1e6;
}

}  // namespace

// ---- the canvas -------------------------------------------------------------

bool Canvas::Outdated() const {
  return picture_.Outdated(picture::VisibleCursor(machine::g_screen, true));
}

// The area is read even before the first picture, but there is nothing to place until Show has set
// height_.
void Canvas::FollowScreenArea() {
  if (glw_page_screen_area(&area_w_, &area_h_) != 0 && height_ != 0) Place();
}

void Canvas::Place() {
  // Say height_ is 400 and shown is 480: at scale 2 the target is 960 lines high and the canvas
  // takes all 960. If shown were 400 too, or the picture had to shrink, the canvas would keep 400.
  const int shown = picture::ShownHeight(picture::kFrameWidth, height_, picture_.SquarePixels());
  const picture::PictureLayout layout =
      picture::FitPicture(area_w_, area_h_, picture::kFrameWidth, shown);
  // Shrunk to fit, the picture cannot be sharp: the style shrinks it whole.
  const int lines = layout.scale >= 1 && shown != height_ ? layout.target.h : height_;
  if (lines != lines_) {
    lines_ = lines;
    glw_page_canvas_lines(lines);
    picture_.RedrawAll();
  }
  rows_ = picture::RowsOnlyLayout(layout, picture::kFrameWidth);
  // RowsRepeated compares lines_ with height_, so it may be asked only once lines_ is settled
  // above. Without repeated rows the size is 0 and the buffer's memory can be given back.
  const size_t repeated_size = RowsRepeated() ? size_t{picture::kFrameWidth} * lines_ : 0;
  if (repeated_.size() != repeated_size) {
    repeated_.assign(repeated_size, 0);
    repeated_.shrink_to_fit();
  }
  glw_page_place_picture(layout.target.x, layout.target.y, layout.target.w, layout.target.h);
}

void Canvas::Show() {
  const int height = picture::PictureHeight(machine::g_screen);
  // Also true at the first call, when height_ is still 0. The placement must be settled before the
  // parts are scaled, since it sets rows_ and the size of repeated_.
  if (height != height_) {
    height_ = height;
    picture_.RedrawAll();
    glw_page_screen_area(&area_w_, &area_h_);
    Place();
  }
  const picture::FrameParts parts =
      picture_.Update(picture::VisibleCursor(machine::g_screen, true));
  if (parts.Empty()) return;
  if (!RowsRepeated()) {
    glw_page_put_parts(picture_.Frame(), picture::kFrameHeight, &parts.rects[0].x, parts.count);
    return;
  }
  // The page needs the rectangles in the canvas's lines, not the picture's, so those that
  // ScalePicture returns are collected and sent.
  repeated_parts_.count = 0;
  for (int i = 0; i < parts.count; ++i) {
    repeated_parts_.Add(picture::ScalePicture(picture_.Frame(), picture::kFrameWidth, height_,
                                              parts.rects[static_cast<size_t>(i)], rows_,
                                              repeated_.data(), picture::kFrameWidth));
  }
  glw_page_put_parts(repeated_.data(), lines_, &repeated_parts_.rects[0].x, repeated_parts_.count);
}

// ---- the host ----------------------------------------------------------

BrowserHost::BrowserHost(const PlatformOptions& options, const BrowserOptions& own)
    : RealTimeHost(options.pace, kSixtiethMicros) {
  canvas_.SetSquarePixels(own.square_pixels);
  machine::ResetScreen(TextRows(), TextVideoMode());
}

void BrowserHost::MonitorTypeChosen(int monitor_type) {
  const bool monochrome = !machine::ColorMonitorType(monitor_type);
  canvas_.SetMonochrome(monochrome);
  // A monochrome adapter's text mode is mode 7.
  if (monochrome && !machine::g_screen.graphics) machine::g_screen.video_mode = 7;
}

void BrowserHost::TakeEvents() {
  char key[64], code[64];
  int modifiers = 0;
  // The page's queue is emptied even while the saver waits: key texts are dropped then, but
  // Alt-Enter still works.
  while (glw_page_next_key(key, sizeof key, code, sizeof code, &modifiers) != 0) {
    const PageKeyMeaning meaning = MapPageKey(key, code, modifiers);
    if (meaning.kind == PageKeyMeaning::Kind::kToggleFullScreen) {
      glw_page_toggle_full_screen();
    } else if (meaning.kind == PageKeyMeaning::Kind::kKey && Shown()) {
      Keys().Push(meaning.key);  // a full queue drops the key, as the PC's does
    }
  }
  // Over a menu the pointer means nothing: a key would choose in it.
  if (popped_up_ && glw_page_pointer_moved() != 0 && Drawing() && Keys().Empty()) {
    // The condition asks for the move before it asks Drawing(), so a move over a menu is used up
    // there and cannot end a pattern later.
    Keys().Push(kPointerKey);  // the run loop ends and the saver gives the page back
  }
  canvas_.FollowScreenArea();
}

// While the saver waits no frame is wanted, however much the model changes.
int64_t BrowserHost::FrameWantedAt(int64_t now_us) {
  return Shown() && canvas_.Outdated() ? now_us : kNever;
}

void BrowserHost::Present(int64_t /*now_us*/) {
  canvas_.Show();
}

bool BrowserHost::WaitForEvents(int64_t span_us) {
  glw_page_wait(static_cast<double>(span_us) / 1000.0);
  return true;  // looking at the page's queue costs nothing
}

// The length is not passed to the page, so silence has to come from a later call with 0 hertz.
void BrowserHost::ToneOn(int hz, int /*ticks*/) {
  glw_page_tone(hz);
}

void BrowserHost::ToneOff() {
  glw_page_tone(0);
}

// ---- the saver ------------------------------------------------------------

void BrowserHost::ResidentDetach() {
  resident_ = true;
  popped_up_ = false;
  idle_from_us_ = MonotonicMicros();
  Keys().Clear();
}

void BrowserHost::ResidentPopUp() {
  popped_up_ = true;
  Keys().Clear();
  glw_page_pointer_moved();  // what the pointer did before counts for nothing
  canvas_.RedrawAll();
  // WaitUntilIdle has to run first, as it leaves the time-out in idle_ticks_.
  glw_page_saver(2, TicksInSeconds(idle_ticks_));
}

void BrowserHost::ResidentPopDown() {
  popped_up_ = false;
  glw_page_tone(0);
  Keys().Clear();
  idle_from_us_ = MonotonicMicros();
}

void BrowserHost::WaitUntilIdle(uint16_t ticks) {
  idle_ticks_ = ticks;
  glw_page_saver(1, TicksInSeconds(ticks));
  for (;;) {
    const int64_t now = MonotonicMicros();
    const int64_t input = std::llround(glw_page_last_input_ms() * 1000.0);
    // The later of the last input and the last pop-down counts, but no moment after now.
    const int64_t idle_from = std::min(std::max(input, idle_from_us_), now);
    // The idle count counts the PC clock's ticks, which belong to the time
    // of day: the deadline is the ticks-th boundary after the last input.
    int64_t time_of_day = (WallTimeOfDayMicros() - (now - idle_from)) % machine::kMicrosPerDay;
    // The remainder is negative when the idle time began before midnight: 10 s into the day after
    // 30 s idle gives -20 s, which becomes 86,380 s.
    if (time_of_day < 0) time_of_day += machine::kMicrosPerDay;
    const int64_t deadline = idle_from + machine::MicrosUntilTick(time_of_day, ticks);
    if (now >= deadline || QuitSignalled()) return;
    // The wait may end early; the next turn reads the last input again, so new input moves the
    // deadline on.
    Wait(deadline - now);
  }
}

// ---- the rest -------------------------------------------------------------

void BrowserHost::ShellLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void BrowserHost::Shutdown() {
  // A repeated call does nothing, so the page is told of the end once.
  if (shut_down_) return;
  shut_down_ = true;
  glw_page_tone(0);
  std::fflush(stdout);
  glw_page_ended();
}

// Hosts may wrap one another: the innermost one is tested, and the cast gives null if it is of
// another kind.
BrowserHost* TheBrowserHost() {
  machine::Host* host = &machine::TheHost();
  while (host->Wrapped() != nullptr) host = host->Wrapped();
  return dynamic_cast<BrowserHost*>(host);
}

}  // namespace glw::hosts::browser
