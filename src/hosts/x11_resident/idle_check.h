// The idle count of the waiting copy on a desktop. The copy's own count
// (keys, and buttons and pointer motion when the mouse counts) decides when
// the deadline falls; at the deadline the others who know better are asked:
//   - inhibitors held with us on D-Bus, or another saver owning the
//     org.freedesktop.ScreenSaver name: no deadline at all;
//   - logind blocking idle, or the X server's saver switched off (xset s
//     off) or held off by a client (XScreenSaverSuspend; seen once the
//     server's own time-out has passed): no pop-up, asked again every
//     second, so that the pop-up comes soon after the block ends;
//   - the X server's idle time of the keyboard (the SYNC extension's
//     DEVICEIDLETIME counter of the master keyboard) shorter than ours: as
//     we count every key, only a reset of the server's idle time (xset s
//     reset, XResetScreenSaver, xdg-screensaver reset), which touches every
//     device's time, does that; the count goes on from there.
// An inhibition that ends leaves the count where the last input put it.
#pragma once

#include <cstdint>

namespace glw::hosts::x11_resident {

struct X11Watch;

struct IdleStep {
  bool pop_up = false;
  int64_t wake_us = -1;  // monotonic moment to look again; -1: only on events
};

// Opens what the check reads on the watch's display (MIT-SCREEN-SAVER).
void OpenIdleCheck(X11Watch& watch);
// What the wait does now; counts from watch.last_activity_us and may move
// it on (a server reset).
IdleStep NextIdleStep(X11Watch& watch, uint16_t timeout_ticks);

}  // namespace glw::hosts::x11_resident
