// SIGUSR1, the way xsecurelock asks a saver to start afresh: the handler
// only notes it and wakes a sleeping wait through a pipe; the host turns
// it into the run loop's wipe at its next key poll.
#pragma once

namespace glw::hosts::x11_saver {

void InstallFreshStartSignal();
void RestoreFreshStartSignal();
// Whether SIGUSR1 came since the last take.
bool TakeFreshStart();
// Readable once the signal came (-1 while not installed).
int FreshStartFd();

}  // namespace glw::hosts::x11_saver
