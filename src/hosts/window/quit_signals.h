// SIGINT, SIGTERM and SIGHUP as a request to end: the first one only sets a
// flag that the program reads through QuitSignalled and acts on in its own
// time; a second one ends the process at once.
#pragma once

namespace glw::platform::window {

void InstallQuitSignals();
// Puts the handlers found at installation back.
void RestoreQuitSignals();
bool QuitSignalArrived();
// Readable once a quit signal has arrived (-1 while no handlers are
// installed): a wait that polls it ends at the signal.
int QuitSignalFd();

}  // namespace glw::platform::window
