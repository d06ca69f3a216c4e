// The installation query between copies: the resident copy listens on a
// Unix-domain socket named for its desktop (the X display, the Wayland
// display) and the identification number, in the user's runtime directory,
// and answers peers of its own user only. A peer says what it wants in one
// line ("query", or "pop-up": glimweft --pop-up, the hot key of desktops
// that let no program grab one); a peer that says nothing is a query. A
// socket that nobody listens on any more is stale. None of it needs a
// desktop's library: the resident layers' registry entries use it.
#pragma once

#include <cstdint>
#include <string>

namespace glw::hosts {

// Every failure below comes with an errno value and a one-line reason.

// What a peer asks the resident copy.
enum class ResidentRequest {
  kQuery = 0,  // whether a copy is resident
  kPopUp = 1,  // pop up now
};

// The socket's path for the display (":0", "host:1.0", "wayland-1") and number, in
// $XDG_RUNTIME_DIR when that is the user's own and closed to others, else in
// a private directory glimweft-UID under $TMPDIR (or /tmp), made here.
// Returns false when no safe directory can be had.
bool ResidentSocketPath(const std::string& display, int number, std::string& path, int& error,
                        std::string& reason);

// 1 when a copy of this user answers on the path, else 0 (a stale socket of
// this user is removed), or an errno value when the path cannot be used.
int16_t QueryResidentSocket(const std::string& path, std::string& reason,
                            ResidentRequest request = ResidentRequest::kQuery);

// The listening socket, or -1.
int ListenResidentSocket(const std::string& path, int& error, std::string& reason);
// Takes one waiting query and answers it when the peer is of this user;
// returns what that peer asked (a stranger's request is a query).
ResidentRequest AnswerResidentQuery(int listen_fd, const std::string& answer);

// Whether the desktop is a Wayland session: $WAYLAND_DISPLAY is set, and
// either $XDG_SESSION_TYPE says wayland or no X display is named (an X
// display beside it is then Xwayland's, which sees only X11 programs' keys).
bool WaylandSession();

// glimweft --pop-up: asks the copy resident on the desktop to pop up.
// 0 when it was asked, else 1 with the reason on standard error.
int AskResidentCopyToPopUp(const std::string& desktop, int number);

}  // namespace glw::hosts
