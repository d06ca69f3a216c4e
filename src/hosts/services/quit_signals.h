// SIGINT, SIGTERM, SIGHUP and SIGQUIT as a request to end, the same on every
// host. The first one only sets a flag, which the program reads through
// Backend::QuitSignalled and acts on through its normal way out, and makes
// QuitSignalFd readable so that a sleeping wait ends at once. A second one
// ends the process at once, as the signal's default action does, after the
// host's last words (say, putting the terminal back).
#pragma once

namespace glw::platform {

// Catches the signals (again after RestoreQuitSignals); clears the flag.
void InstallQuitSignals();
// Puts the handlers found at installation back.
void RestoreQuitSignals();
bool QuitSignalArrived();
// Readable once a quit signal has arrived; -1 while no handlers are
// installed. A forked copy gets a descriptor of its own.
int QuitSignalFd();
// Called by the second signal just before the process ends; must be
// async-signal-safe. Null for none.
void SetQuitSignalLastWords(void (*last_words)());

}  // namespace glw::platform
