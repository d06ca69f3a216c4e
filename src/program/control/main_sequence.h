// The main sequence: seeding, the command tail, display set-up, start-up,
// then one foreground run or the resident flow.
#pragma once

#include <array>
#include <string_view>

namespace glw {

extern const std::array<const char*, 15> kUsageLines;

// Whether the command tail holds the option ("/?", "/T"), found the way the
// program finds its options (anywhere, in either case).
bool CommandTailHas(std::string_view command_tail, std::string_view option);
// Runs the program for the command tail; returns the exit status.
int RunProgram(std::string_view command_tail);
// Hack mode, inside a screen saver or locker that owns the window and the
// keyboard: the stored pattern until the host reports a quit, with no
// settings form, menus, save or closing wipe, and no key named in the
// start-up banner. Returns the exit status.
int RunInForeignWindow();
void StartUp();
void SetUpDisplay();
// Every module's state back to program start (tests run many programs).
void ResetProgramState();

}  // namespace glw
