// The installation query between copies: the resident copy listens on a
// Unix-domain socket named for the X display and the identification
// number, in the user's runtime directory, and answers peers of its own
// user only. A socket that nobody listens on any more is stale.
#pragma once

#include <cstdint>
#include <string>

namespace glw {

// Every failure below comes with an errno value and a one-line reason.

// The socket's path for the display (":0", "host:1.0") and number, in
// $XDG_RUNTIME_DIR when that is the user's own and closed to others, else in
// a private directory glimweft-UID under $TMPDIR (or /tmp), made here.
// Returns false when no safe directory can be had.
bool ResidentSocketPath(const std::string& display, int number, std::string& path, int& error,
                        std::string& reason);

// 1 when a copy of this user answers on the path, else 0 (a stale socket of
// this user is removed), or an errno value when the path cannot be used.
int16_t QueryResidentSocket(const std::string& path, std::string& reason);

// The listening socket, or -1.
int ListenResidentSocket(const std::string& path, int& error, std::string& reason);
// Takes one waiting query and answers it when the peer is of this user.
void AnswerResidentQuery(int listen_fd, const std::string& answer);

}  // namespace glw
