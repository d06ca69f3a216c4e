// The resident flow: install, wait for Alt-T or the idle time-out, run the
// screen saver at each pop-up, give the screen back, unload on request.
#pragma once

#include <cstdint>
#include <string>

namespace glw {

inline constexpr const char* kResidentId = "GLIMWEFT(tm)";
inline constexpr int kResidentIdNumber = 55;
inline constexpr int16_t kHotKeyScan = 20;  // T
inline constexpr int16_t kHotKeyShift = 8;  // Alt

// The exit status of a resident flow that reported an error and left
// nothing installed (finding a copy already installed is no error), and of
// one refused because nothing here could ever pop the program up.
inline constexpr int kResidentFailed = 1;
inline constexpr int kResidentRefused = 2;

// Returns only when nothing stays resident: 0, kResidentFailed or
// kResidentRefused.
int RunResident();

// The "/P" question for a time-out of that many seconds.
std::string GoResidentQuestion(int16_t tsr_timeout);
// The idle time-out in clock ticks as the layer takes it (16 bits, wrapping).
int IdleTimeoutTicks(int16_t tsr_timeout);

}  // namespace glw
