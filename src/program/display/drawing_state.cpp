/*
 * Supplies the drawing tools the patterns have in common and runs the start-up banner beside them.
 * Colours and speed live in the settings record, the size of the drawing area in the shared state,
 * and the trail and banner progress in g_drawing. The banner borrows rows at the bottom by
 * shrinking the drawing area and gives them back when it ends, so a pattern has to read that area
 * afresh on each step.
 */
#include "program/display/drawing_state.h"

#include <cmath>

#include "common/numbers.h"
#include "machine/clock.h"
#include "machine/host.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "machine/speaker.h"
#include "program/state/settings_record.h"
#include "program/state/shared_state.h"
#include "program/ui/boxes.h"
#include "program/ui/colors.h"

namespace glw {

DrawingState g_drawing;

namespace {

constexpr uint8_t kShadesAndBlock[] = {176, 177, 178, 219};
constexpr uint8_t kBlocks[] = {219, 220, 221, 222, 223};
constexpr uint8_t kSingleLines[] = {179, 196, 218, 194, 191, 192, 193, 217, 195, 197, 180};
constexpr uint8_t kDoubleLines[] = {186, 205, 201, 203, 187, 200, 202, 188, 204, 206, 185};

// The array's length is deduced, so a list can grow without a change here. For four entries the
// draw is 1 to 4, and taking 1 off gives index 0 to 3.
template <size_t N>
uint8_t PickFrom(const uint8_t (&list)[N]) {
  return list[machine::RandomInRange(1, static_cast<int16_t>(N)) - 1];
}

// Whether round(r x range) can give a colour other than Background, 0 and 8.
bool RangeHasAColor(int range, int background) {
  // Range 2 can round to 0, 1 or 2, and the background can rule out only one of 1 and 2. Range 1
  // offers nothing but 1, and range 0 nothing at all, which would keep PickDrawColor looping
  // forever.
  return range >= 2 || (range == 1 && background != 1);
}

void BlankRow(int row) {
  machine::SetCursor(row, 1);
  machine::WriteText(std::string(80, ' '));
}

// The row is blanked first because centred text would leave old drawing standing on either side of
// it.
void ShowBannerLine(const char* line) {
  BlankRow(g_shared.PatternRows + 1);
  g_drawing.BannerLine = line;
  ChooseColors(0, g_settings.MenuForeground, g_settings.MenuBackground);
  CenterText(g_drawing.BannerLine, g_shared.PatternRows + 1, 1, 80);
}

}  // namespace

std::string CharacterString() {
  uint8_t code = 0;
  switch (g_settings.CharacterIndex) {
    case 0:
      code = PickFrom(kShadesAndBlock);
      break;
    case 1:
      code = 177;
      break;
    case 2:
      code = 219;
      break;
    case 3:
      code = 254;
      break;
    case 4:
      code = static_cast<uint8_t>(machine::RandomInRange(3, 6));
      break;
    case 5:
      code = static_cast<uint8_t>(machine::RandomInRange(1, 2));
      break;
    case 6:
      code = static_cast<uint8_t>(machine::RandomInRange(48, 57));
      break;
    case 7:
      code = PickFrom(kBlocks);
      break;
    case 8:
      code = PickFrom(kSingleLines);
      break;
    case 9:
      code = PickFrom(kDoubleLines);
      break;
    default:
      code = 0;
      break;
  }
  if (code == 9 || code == 10 || code == 13 || code == 26) code = 0;
  // The explicit length keeps the result one character long even for code 0, which a C string
  // would turn into an empty one.
  return std::string(1, static_cast<char>(code));
}

void PickDrawColor() {
  if (!g_shared.ColorDisplay) {
    g_settings.Foreground = 7;
    g_settings.LineColor = 15;
    return;
  }
  // A range that cannot give an acceptable colour (only a damaged settings
  // file holds one) draws as Rainbow Scent for this call.
  int range = g_settings.ColorRange;
  if (!RangeHasAColor(range, g_settings.Background)) range = 15;
  do {
    g_settings.Foreground = RoundHalfEven(static_cast<double>(machine::NextRandom()) * range);
  } while (g_settings.Foreground == g_settings.Background || g_settings.Foreground == 0 ||
           g_settings.Foreground == 8);
  // The pen is set before the outline colour is chosen; PickLineColor changes only the setting, so
  // drawing goes on in Foreground.
  machine::SetColor(g_settings.Foreground);
  PickLineColor();
}

// Tries 7, then 15, then 0, and stops at the first that differs from both Foreground and
// Background. With Foreground 7 and Background 0 the result is 15; with 7 and 15 it is 0. Two
// colours can rule out only two candidates, so two changes are enough. Foreground must already be
// chosen.
void PickLineColor() {
  g_settings.LineColor = 7;
  for (int changes = 0; changes < 2; ++changes) {
    if (g_settings.LineColor != g_settings.Foreground &&
        g_settings.LineColor != g_settings.Background) {
      break;
    }
    g_settings.LineColor = g_settings.LineColor == 7 ? 15 : 0;
  }
}

void RecordTrail(int row, int col) {
  DrawingState& d = g_drawing;
  // The index moves before the write, so the first call fills slot 1 and slot 0 comes last, on
  // call 2000. Positions are recorded even while Tale Fade is off.
  d.TrailIndex = (d.TrailIndex + 1) % kTrailLength;
  if (row >= 1 && row <= g_shared.ScreenRows) d.TrailRows[d.TrailIndex] = static_cast<int16_t>(row);
  if (col >= 1 && col <= 80) d.TrailCols[d.TrailIndex] = static_cast<int16_t>(col);
  if (!g_settings.TaleFade) return;
  if (d.TrailFull) {
    // The slot after the newest is the next to be overwritten: at index 1999 it is slot 0. The
    // cell is painted over in the background colour, and then the pen must go back to Foreground
    // or later text would be invisible.
    int oldest = (d.TrailIndex + 1) % kTrailLength;
    machine::SetCursor(d.TrailRows[oldest], d.TrailCols[oldest]);
    machine::SetColor(g_settings.Background);
    machine::WriteChar(219);
    machine::SetColor(g_settings.Foreground);
  } else if (d.TrailIndex == 0) {
    d.TrailFull = true;
  }
}

void SlowDown() {
  // The limit is tested before the step is added, so the last step may pass 20000; after that the
  // key only sounds a tone.
  if (g_settings.Slowdown < 20000) {
    g_settings.Slowdown = Wrap16(g_settings.Slowdown + g_settings.SlowdownStep);
  } else {
    machine::PlayTone(120, 3);
  }
}

void SpeedUp() {
  if (g_settings.Slowdown > 0) {
    // This may drop below 0 when the step exceeds what is left; StepDelay treats that as no wait.
    g_settings.Slowdown = Wrap16(g_settings.Slowdown - g_settings.SlowdownStep);
  } else {
    machine::PlayTone(120, 3);
  }
}

void StepDelay() {
  // Each repetition of the busy delay lasts 20 microseconds; the host
  // sleeps (or moves its virtual clock) for the whole delay at once.
  if (g_settings.Slowdown > 0) machine::TheHost().Wait(int64_t{g_settings.Slowdown} * 20);
}

// Called every turn, this never waits itself: it compares the clock with a deadline and returns,
// so patterns keep moving while each line stands for four seconds. The drawing area shrinks before
// the first line is shown because ShowBannerLine places its text from PatternRows. With 30 rows
// and a height of 480, patterns get 27 rows and a height of 420 until the banner ends.
void BannerStep() {
  DrawingState& d = g_drawing;
  switch (d.BannerStage) {
    case 0:
      g_shared.PatternRows = Wrap16(g_shared.ScreenRows - 3);
      g_shared.PatternHeight =
          Wrap16(g_shared.ScreenHeight - 20 * (g_shared.ScreenRows - g_shared.PatternRows));
      d.BannerStage = 1;
      d.BannerDeadline = machine::ClockSeconds() + 4;
      ShowBannerLine(kBannerTitle);
      break;
    case 1:
      if (!machine::DeadlinePassed(machine::ClockSeconds(), d.BannerDeadline)) break;
      d.BannerStage = 2;
      d.BannerDeadline = machine::ClockSeconds() + 4;
      ShowBannerLine(d.KeysRead ? kBannerKeys : kBannerNoKeys);
      break;
    case 2:
      if (!machine::DeadlinePassed(machine::ClockSeconds(), d.BannerDeadline)) break;
      d.BannerStage = 99;
      for (int row = g_shared.PatternRows; row <= g_shared.PatternRows + 2; ++row) BlankRow(row);
      g_shared.PatternRows = g_shared.ScreenRows;
      g_shared.PatternHeight = g_shared.ScreenHeight;
      break;
    default:
      break;
  }
}

void ExitWipe() {
  ShrinkBox(1, 1, g_shared.ScreenRows, 80, 2);
}

}  // namespace glw
