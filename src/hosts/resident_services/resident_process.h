// What every desktop's resident layer does the same way around its own
// watching: finding a resident copy through its socket, going into the
// background with the socket open (and removed whenever the copy ends),
// and serving the buses while popped up. Failures come back with a status
// and a one-line reason, which the layer hands to the flow
// (ResidentLayer::RefusalReason).
#pragma once

#include <cstdint>
#include <string>

#include "hosts/resident_services/resident_socket.h"
#include "machine/resident_layer.h"

namespace glw::hosts {

// 1 when a copy of this user is resident on the desktop (its socket's name:
// the X display, the Wayland display), 0 when none is, else a failure
// status with its reason.
int16_t FindResidentCopyOn(const std::string& desktop, int number, std::string& reason);

// A desktop's resident layer keeps the reason of its last refusal, which the
// flow tells the shell instead of the bare status.
class DesktopResidentLayer : public machine::ResidentLayer {
 public:
  std::string RefusalReason() const final { return refusal_; }

 protected:
  // Keeps the reason and returns the status.
  int16_t Refuse(int16_t status, const std::string& reason);
  // FindResidentCopy for the desktop named: 1 or 0, else a refusal.
  int16_t FindCopyOn(const std::string& desktop, int number);

 private:
  std::string refusal_;
};

// Opens the query socket for the desktop and number; it is removed whenever
// the process ends from now on. -1 with a status and its reason.
int OpenResidentSocket(const std::string& desktop, int number, int16_t& status,
                       std::string& reason);
// Removes it now (async-signal-safe; also the quit signals' last words).
void RemoveResidentSocket();

// Forks: the parent ends with status 0, so that the shell carries on, and
// the child leaves the terminal (its standard streams to /dev/null, the
// descriptors it was started with closed) and answers for the copy from now
// on. 0 in the child, else the errno value of a fork that failed (nothing
// forked).
int GoIntoBackground(const std::string& id, int number);
// What the resident copy tells a peer: "ID NUMBER PID".
const std::string& ResidentAnswer();

// While popped up the copy's own wait does not run: the host's sleep then
// serves the buses (and, given one, the query socket), so that a call (a
// player's Inhibit as the next film starts, GetActive) is answered at once,
// not carried out unanswered at the pop-down. Off again at the pop-down.
void ServeWhilePoppedUp(bool on, int listen_fd = -1);

}  // namespace glw::hosts
