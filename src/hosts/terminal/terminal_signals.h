// The signals that concern a program holding the terminal. Handlers only
// set flags (and wake a sleeping wait), which the host acts on at its
// next poll or wait; the one
// exception is the emergency restore of the fatal signals, which writes a
// reset sequence prepared in advance and puts back the saved terminal
// modes, using only async-signal-safe calls, before the signal ends the
// process with its usual status.
#pragma once

#include <termios.h>

#include <string_view>

namespace glw::hosts::terminal {

// Installs the handlers (before ncurses starts, so that it keeps them),
// the quit signals of services/quit_signals.h among them: their second
// signal puts the terminal back before it ends the process.
void InstallTerminalSignals();

// Whether the signal came (since the last take, for the Take ones).
bool TakeStopSignal();      // SIGTSTP
bool TakeContinueSignal();  // SIGCONT
bool TakeResizeSignal();    // SIGWINCH
// Readable once one of those three has come, so that a sleeping wait ends
// at once; emptied by TakeSignalWakes. -1 before InstallTerminalSignals.
int TerminalSignalFd();
void TakeSignalWakes();

// The fatal signals restore the terminal to these modes and send it this
// sequence first, for as long as the terminal is held.
void ArmEmergencyRestore(int fd, const termios& modes, std::string_view reset_sequence);
void DisarmEmergencyRestore();

// Lets SIGTSTP stop the process (its default action) and waits until it is
// continued, then takes the signal again.
void StopUntilContinued();

}  // namespace glw::hosts::terminal
