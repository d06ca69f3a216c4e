// What the window host asks of an X11 desktop itself, past SDL.
//
// When the desktop's X connection is lost while SDL uses it
// (the X server ended, or the window was killed with xkill): Xlib calls its
// I/O error handler, whose default ends the process with exit(), and the
// static destructors then take SDL down over the dead connection, which can
// spin forever. Ours ends the process at once instead, with one line, after
// the hosts' last words (a resident copy's socket), restoring nothing that
// went with the display.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace glw::platform::window {

// Status of a foreground run that lost its display: it did not end as the
// user asked, and its settings were not saved.
inline constexpr int kDisplayLostStatus = 1;

// Installs the handlers when SDL's video runs on X11. A resident copy ends
// with status 0, as it does when the server goes while it waits.
void EndRunWhenDisplayIsLost(bool resident_copy);

// Whether a window manager looks after the window's desktop (one that
// makes windows full screen on request). True off X11, where the
// compositor does.
bool WindowManagerRunning(SDL_Window* window);

// SDL opens X's input method, and libX11 then reads the locale's Compose
// table (some 5,000 lines: about 10 ms, the largest part of a start) unless
// it may keep its parsed copy, which it does only in a directory that
// exists: ~/.compose-cache or what XCOMPOSECACHE names. Where neither is
// there, this points XCOMPOSECACHE at the program's own cache directory
// ($XDG_CACHE_HOME/glimweft, made 0700), so that every start after the first
// reads the copy. Root is left alone: libX11 keeps no copy for root.
void KeepComposeTableCached();

// Whether the window manager stretches a full-screen window over several
// monitors on request (it lists _NET_WM_FULLSCREEN_MONITORS as supported).
bool WindowManagerSpansMonitors(SDL_Window* window);
// Asks it to stretch the full-screen window from the monitor at the top to
// the one at the bottom and from the leftmost to the rightmost (Xinerama's
// numbers): set on the window for a manager that reads it when it maps the
// window, and sent to the manager for one that maps it already.
void SpanFullScreenOver(SDL_Window* window, const long (&top_bottom_left_right)[4]);

// Where the pointer stands on the desktop, asked of the X server itself:
// SDL's own idea of it follows only the raw motion that real mice send,
// and misses a tablet's, a remote desktop's or XTEST's. SDL's off X11.
void PointerOnDesktop(SDL_Window* window, int& x, int& y);

// The window's X11 connection (a Display*) and id; false off X11.
bool X11WindowOf(SDL_Window* window, void*& display, unsigned long& id);
// Waits until the server has handled every request sent on the connection,
// so that their errors reach this program's handler.
void FinishRequests(void* display);

// What the window host makes of one of the desktop's own events, which SDL
// passes on as SDL_SYSWMEVENT (PassDesktopEvents): the window destroyed by
// another client (xdotool windowclose), which SDL itself leaves unsaid, or
// another window mapped on the screen while the window is to stay above
// all (WatchWindowsMappedOver).
enum class DesktopEvent { kOther, kWindowDestroyed, kWindowMapped };
void PassDesktopEvents();
DesktopEvent ReadDesktopEvent(const SDL_SysWMmsg& message, SDL_Window* window);
// Has the window told of every window mapped on its screen (a notification,
// another program's menu), to raise itself above them (RaiseWindow), as a
// screen saver's window does.
void WatchWindowsMappedOver(SDL_Window* window);
void RaiseWindow(SDL_Window* window);

}  // namespace glw::platform::window
