// SIGINT, SIGTERM, SIGHUP and SIGQUIT as a request to end, the same on every
// host. The first one only sets a flag, which the program reads through
// Host::QuitSignalled and acts on through its normal way out, and makes
// QuitSignalFd readable so that a sleeping wait ends at once. A second one
// ends the process at once, as the signal's default action does, after the
// host's last words (say, putting the terminal back).
#pragma once

namespace glw::hosts {

// Catches the signals (again after RestoreQuitSignals); clears the flag.
void InstallQuitSignals();
// Puts the handlers found at installation back.
void RestoreQuitSignals();
bool QuitSignalArrived();
// The first quit signal that arrived since the installation; 0: none.
int QuitSignalNumber();
// For hack mode, whose callers (xscreensaver, xsecurelock) wait for it to
// die by the signal they sent, as their own hacks do: once a quit signal
// has arrived, the process's exit, after the host's clean-up, raises that
// signal again with its default action instead of returning a status.
// Applies to every later exit of the process; may be called again.
void EndByQuitSignalAtExit();
// Readable once a quit signal has arrived; -1 while no handlers are
// installed. A forked copy gets a descriptor of its own.
int QuitSignalFd();
// The host's last words: what must still be done when the process ends at
// once (a second signal, a lost display), such as putting the terminal back
// or removing a resident copy's socket. Must be async-signal-safe. Null for
// none.
void SetQuitSignalLastWords(void (*last_words)());
// Says them; for the other ways of ending at once. Async-signal-safe.
void SayLastWords();

// For a process whose way out talks to a display server, which may be
// stopped or hung (hack mode, a resident copy): from the first quit signal
// on, the process ends within half a second whatever that way out waits
// on, after the last words, with the status given. Call in the process
// that is to end (a timer does not survive a fork).
void EndSoonAfterQuitSignal(int exit_status);

// For hosts that talk to a display server: a write to a connection the
// server has closed (it was killed, or it killed our client) then fails
// with EPIPE and reaches the host's handler for a lost display, instead of
// SIGPIPE ending the process unheard, with no line and a signal's status.
void IgnoreBrokenPipes();

}  // namespace glw::hosts
