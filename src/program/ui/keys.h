// Key input: the keyboard queue's key texts as signed key codes.
#pragma once

#include <cstdint>
#include <string>

namespace glw {

// Key codes the program compares against: a character code, or minus the
// scan code of an extended key.
namespace key {
inline constexpr int16_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
inline constexpr int16_t kF1 = -59, kF2 = -60, kF3 = -61, kF4 = -62, kF5 = -63, kF6 = -64,
                         kF7 = -65, kF8 = -66;
inline constexpr int16_t kHome = -71, kUp = -72, kPgUp = -73, kLeft = -75, kRight = -77, kEnd = -79,
                         kDown = -80, kPgDn = -81;
}  // namespace key

// The next key's code without waiting: 0 when the queue is empty; Esc once
// the program has been asked to end.
int16_t PollKey();
// Whether a window close or a signal has asked the program to end.
bool QuitPending();
// PollKey with the program's aliases: letters upper case, "-" and "_" PgUp,
// "+" and "=" PgDn, "/" Esc.
void ReadKey(int16_t& key);
// Waits for a key and returns its key text; a to z come back upper case.
std::string WaitForKey();

}  // namespace glw
