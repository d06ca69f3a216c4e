// Drawing state shared by the patterns: the drawing character, the random
// drawing colour with its outline colour, the Tale Fade trail of the text
// patterns, the speed setting, the start-up banner and the closing wipe.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace glw {

inline constexpr int kTrailLength = 2000;

struct DrawingState {
  std::array<int16_t, kTrailLength> TrailRows{};
  std::array<int16_t, kTrailLength> TrailCols{};
  int TrailIndex = 0;
  bool TrailFull = false;
  int BannerStage = 0;  // 0 not shown yet, 1 first line, 2 second line, 99 finished
  float BannerDeadline = 0;
  std::string BannerLine;
  bool KeysRead = true;  // false: nobody types to us (hack mode), so no key is named
};
extern DrawingState g_drawing;

// The banner's lines: the title, then the keys, or where no key is read the
// program's description.
inline constexpr const char* kBannerTitle = "GLIMWEFT(tm) 2.1c";
inline constexpr const char* kBannerKeys =
    "F1 Options  F2 Character  F3 Tale Fade  F8 Pattern  +/- Speed  Other keys end";
inline constexpr const char* kBannerNoKeys =
    "Generates pseudo-random [ color ] patterns for screen saving.";

std::string CharacterString();
void PickDrawColor();
void PickLineColor();
void RecordTrail(int row, int col);
void SlowDown();
void SpeedUp();
void StepDelay();
void BannerStep();
void ExitWipe();

}  // namespace glw
