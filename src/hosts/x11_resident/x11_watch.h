// Watching the X11 desktop while resident: raw key (and, on request, mouse
// button) events on the root window and, on request, the pointer's place
// for the idle count, and a passive grab of the hot key for every state of
// Caps Lock and Num Lock. The wait sleeps on the X connection, the query
// socket, the D-Bus connections, the quit signals and one timer;
// idle_check.h decides when the idle count is up.
#pragma once

#include <cstdint>
#include <string>

typedef struct _XDisplay Display;

namespace glw::hosts::x11_resident {

struct X11Watch {
  Display* display = nullptr;
  int xi_opcode = 0;
  int hot_keycode = 0;  // 0: no hot key
  unsigned hot_modifiers = 0;
  unsigned num_lock_mask = 0;
  int listen_fd = -1;            // the installation query socket, when resident
  std::string answer;            // what a query is told
  int64_t last_activity_us = 0;  // monotonic time of the last key or mouse activity
  int64_t activity_events = 0;   // how many such events were seen
  bool pointer_seen = false;     // where the pointer rests, while waiting
  int pointer_x = 0, pointer_y = 0;
  int64_t next_pointer_look_us = 0;
  int64_t next_idle_check_us = 0;           // an inhibited deadline looks again then
  bool server_saver = false;                // the server has MIT-SCREEN-SAVER
  unsigned long keyboard_idle_counter = 0;  // SYNC's idle time of the keyboard, 0: none
  unsigned long desktop_focus = 0;          // the input focus a pop-up interrupted
  int desktop_revert = 0;                   // and what it reverts to
  int focus_keeper = 0;                     // the process that keeps it (0: none)
  int focus_keeper_fd = -1;                 // closed when the copy ends
};

// Opens the display and grabs the hot key (scan code and PC modifier mask:
// 1 or 2 Shift, 4 Ctrl, 8 Alt). 0, kCannotInstall when there is no usable
// X11 display (none, or no XInput2), kHotKeyTaken when another program
// holds the hot key.
int16_t OpenX11Watch(X11Watch& watch, int16_t scan, int16_t mask);
// What ended a wait: kPopUpHotKey, kPopUpIdle, or a quit signal.
inline constexpr int16_t kTriggerEndRequested = 0;
// Waits for the hot key, or until the idle count, started now, reaches
// timeout_ticks clock ticks (never with 0), or for a quit signal. When the X
// server goes away the process ends at once, quietly, with status 0, after
// the hosts' last words (SetQuitSignalLastWords).
int16_t WaitForTrigger(X11Watch& watch, uint16_t timeout_ticks, bool mouse_counts);
// Starts or stops reading activity (the waits do both themselves).
void WatchActivity(X11Watch& watch, bool on, bool mouse_counts);
// Takes the events already queued without waiting.
void TakeX11Events(X11Watch& watch, bool mouse_counts);
// Notes the desktop's input focus before a pop-up takes the keyboard.
void RememberDesktopFocus(X11Watch& watch);
// Gives the focus back once the pop-up's window is gone. Without a window
// manager nobody else would: the focus would stay on nothing, and no key
// (the hot key included) would reach any program.
void RestoreDesktopFocus(X11Watch& watch);
// A pop-up that ends without popping down (SIGKILL, its connection killed
// by xdotool windowkill) leaves the focus where X's revert rule for its
// window puts it, on nothing: no key would reach any program. The keeper is
// a child process that lives as long as the pop-up and, should the copy end
// meanwhile, gives the focus back to the window that had it. Start it after
// RememberDesktopFocus, stop it at the pop-down.
void StartFocusKeeper(X11Watch& watch);
void StopFocusKeeper(X11Watch& watch);
// While popped up, the X server's own saver and its power saving (DPMS)
// would blank the pattern after their time-outs: suspended at the pop-up
// (and woken, when they were on already), given back at the pop-down.
void HoldServerSaver(X11Watch& watch, bool hold);
// Releases the grabs and closes the display and the query socket.
void CloseX11Watch(X11Watch& watch);

// The count-th clock tick after a moment of the monotonic clock, the ticks
// counted from its origin.
int64_t TickDeadline(int64_t from_us, uint16_t count);

}  // namespace glw::hosts::x11_resident
