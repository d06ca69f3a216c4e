// What the desktop's programs say over D-Bus about the user's presence,
// read by the waiting resident copy. On the session bus the copy serves
// org.freedesktop.ScreenSaver (players, browsers and call programs ask it not
// to blank the screen) when nobody else does; when another program owns the
// name, that program is the desktop's screen saver and the idle pop-ups are
// left to it. On the system bus logind says whether idle is blocked
// (systemd-inhibit --what=idle). Built without a D-Bus library, every answer
// is "nothing known" and the copy counts idle time by itself.
#pragma once

#include <poll.h>

#include <cstdint>
#include <string>

namespace glw::hosts {

struct ScreenSaverBusView {
  bool serves_name = false;            // we own org.freedesktop.ScreenSaver
  bool other_saver_owns_name = false;  // another program does: idle pop-ups are its
  int inhibitors = 0;                  // held with us, each under a cookie
  int64_t simulated_activity_us = 0;   // monotonic time of the last SimulateUserActivity
};

// Connects to the session and system buses ($DBUS_SESSION_BUS_ADDRESS,
// $DBUS_SYSTEM_BUS_ADDRESS or the usual sockets); a bus that cannot be
// reached is left out. Call in the process that waits (connections do not
// survive a fork).
void OpenScreenSaverBus();
void CloseScreenSaverBus();
// Whether this build can speak D-Bus at all.
bool ScreenSaverBusBuilt();

// Up to `room` descriptors to wait on; returns how many were written.
int ScreenSaverBusPollFds(pollfd* fds, int room);
// Monotonic microseconds by which the buses want attention again, or -1.
int64_t ScreenSaverBusDeadlineUs();
// Handles every message that has arrived, without waiting.
void ProcessScreenSaverBus();

ScreenSaverBusView ScreenSaverBusState();
// Whether logind's BlockInhibited lists "idle"; asked now, with a short
// time-out, false when logind cannot be asked.
bool LogindBlocksIdle();
// Tells the bus that the saver came up or went down (ActiveChanged).
void AnnounceScreenSaverActive(bool active);

}  // namespace glw::hosts
