// The installation query between copies: the resident copy listens on a
// Unix-domain socket named for the X display and the identification
// number, in the user's runtime directory, and answers peers of its own
// user only. A socket that nobody listens on any more is stale.
#pragma once

#include <cstdint>
#include <string>

namespace glw {

// The socket's path for the display (":0", "host:1.0") and number. Makes
// the private directory under /tmp when there is no $XDG_RUNTIME_DIR.
// Returns false with an errno value when no safe directory can be had.
bool ResidentSocketPath(const std::string& display, int number, std::string& path, int& error);

// 1 when a copy of this user answers on the path, else 0 (a stale socket is
// removed), or an errno value when the path cannot be examined.
int16_t QueryResidentSocket(const std::string& path);

// The listening socket, or -1 with an errno value.
int ListenResidentSocket(const std::string& path, int& error);
// Takes one waiting query and answers it when the peer is of this user.
void AnswerResidentQuery(int listen_fd, const std::string& answer);

}  // namespace glw
