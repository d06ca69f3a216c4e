// What every desktop's resident layer does the same way around its own
// watching: finding a resident copy through its socket, going into the
// background with the socket open (and removed whenever the copy ends),
// answering peers, and asking a resident copy to pop up (--pop-up).
#pragma once

#include <cstdint>
#include <string>

#include "hosts/resident_services/resident_socket.h"

namespace glw {

// Whether the desktop is a Wayland session: $WAYLAND_DISPLAY is set, and
// either $XDG_SESSION_TYPE says wayland or no X display is named (an X
// display beside it is then Xwayland's, which sees only X11 programs' keys).
bool WaylandSession();

// 1 when a copy of this user is resident on the desktop (its socket's name:
// the X display, the Wayland display), 0 when none is, else a failure
// status whose reason went to standard error.
int16_t FindResidentCopyOn(const std::string& desktop, int number);

// Opens the query socket for the desktop and number; it is removed whenever
// the process ends from now on. -1 with a status, the reason on standard
// error.
int OpenResidentSocket(const std::string& desktop, int number, int16_t& status);
// Removes it now (async-signal-safe; also the quit signals' last words).
void RemoveResidentSocket();

// Forks: the parent ends with status 0, so that the shell carries on, and
// the child leaves the terminal and answers for the copy from now on. 0 in
// the child, else the errno value of a fork that failed (nothing forked).
int GoIntoBackground(const std::string& id, int number);
// What the resident copy tells a peer.
const std::string& ResidentAnswer();

// Writes "GLIMWEFT(tm): reason" on standard error and returns the status.
int16_t RefuseResident(int16_t status, const std::string& reason);

// glimweft --pop-up: asks the copy resident on the desktop to pop up.
// 0 when it was asked, else 1 with the reason on standard error.
int AskResidentCopyToPopUp(const std::string& desktop, int number);

}  // namespace glw
