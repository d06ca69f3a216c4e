// The program's shared state: the start-up state, the pattern area, and the
// two flags that the run loop hands to the patterns. Set up once at start-up;
// only QuitRequested, PatternRows, PatternHeight, RestartPattern and LastKey
// change afterwards. Flags are -1 for true and 0 for false.
#pragma once

#include <cstdint>
#include <string>

namespace glw {

struct SharedState {
  int16_t QuitRequested = 0;
  int16_t SetupMode = 0;
  int16_t ConfirmResident = 0;
  std::string CommandLine;
  int16_t MonitorType = 0;
  int16_t ColorDisplay = 0;
  int16_t VgaGraphics = 0;
  int16_t StartVideoMode = 3;
  int16_t PatternVideoMode = 3;
  int16_t ScreenRows = 25;
  int16_t ScreenWidth = 0;
  int16_t ScreenHeight = 0;
  int16_t PatternRows = 21;    // text rows the patterns may use
  int16_t PatternHeight = 0;   // pixel rows the patterns may use
  int16_t RestartPattern = 0;  // set for the one step after a wipe, menu or changed setting
  int16_t LastKey = 0;         // the key code the run loop read last
};

extern SharedState g_shared;

}  // namespace glw
