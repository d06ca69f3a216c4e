// The window host's window on the X11 desktop, with plain Xlib: the
// connection, one window and what the desktop is told about it (title,
// class, process, the close button), the keys typed into it and the
// pointer's moves and buttons, full screen through the window manager's
// protocol (EWMH, spanning the monitors where the manager can), and the
// resident pop-up's focus, grabs and watch over the rest of the screen.
//
// Nothing on the way to the first picture waits for the server: the window
// is made black and mapped, and the picture follows at the first Expose.
// The input method (which reads the locale's Compose table, the longest
// part of a start) is opened only once that picture shows; a key typed
// before is looked up without it.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/services/key_meaning.h"
#include "hosts/window/monitors.h"

namespace glw::hosts::window {

struct WindowEvent {
  enum class Kind {
    kNone,
    kKey,             // a key pressed (or repeated)
    kClose,           // the window manager's close button
    kExposed,         // the window's pixels need sending again
    kPlaced,          // a new place or size (X11Window::Place)
    kGone,            // another client destroyed the window
    kPointerMoved,    // the pointer moved over the window (or the pop-up's grab)
    kPointerPressed,  // a button or the wheel
    kWindowMapped,    // another window mapped on the screen (WatchScreen)
    kScreenChanged,   // the screen's size or its monitors changed (WatchScreen)
  };
  Kind kind = Kind::kNone;
  uint32_t base_keysym = 0;  // the key alone: its first level, unshifted
  KeyModifiers modifiers;
  bool repeat = false;  // the key was already down
  char text[32] = {};   // what it types, UTF-8
  int text_length = 0;
  std::string_view Text() const { return {text, static_cast<size_t>(text_length)}; }
};

class X11Window {
 public:
  X11Window() = default;
  ~X11Window() { Disconnect(); }
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  // Connects to the display DISPLAY names; false with a one-line reason.
  // A connection made already (the display probe's) is adopted.
  bool Connect(std::string& error);
  // Closes the window, the input method and the connection.
  void Disconnect();
  bool Connected() const { return display_ != nullptr; }
  void* Connection() const { return display_; }  // a Display*
  int ConnectionFd() const;

  // What the desktop offers: its monitors, a monitor's part the desktop's
  // panels leave free (_NET_WORKAREA), the pointer's place, whether a
  // window manager that follows the desktop conventions runs, and whether
  // it spans a full-screen window over several monitors on request.
  MonitorLayout Monitors() const;
  PixelRect UsableArea(const PixelRect& monitor) const;
  void Pointer(int& x, int& y) const;
  bool WindowManagerRunning() const;
  bool WindowManagerSpansMonitors() const;

  // Makes the window, unmapped and black: an ordinary one (asked to be full
  // screen from the start when full_screen), or the pop-up, which the
  // window manager leaves alone.
  bool Create(const PixelRect& place, bool pop_up, bool full_screen);
  void Destroy();
  bool Exists() const { return window_ != 0; }
  unsigned long Id() const { return window_; }
  int Width() const { return place_.w; }
  int Height() const { return place_.h; }
  // Where its inside is on the screen, as the server last told.
  PixelRect Place() const { return place_; }

  // Maps it (the pop-up raised, with the keyboard's focus and grabs);
  // unmaps it, done once this returns.
  void Show();
  void Hide();
  void Raise();
  void MoveResize(const PixelRect& place);
  // Full screen by the window manager (EWMH's _NET_WM_STATE).
  void SetFullScreen(bool on);
  // Asks the manager to stretch the full-screen window from the monitor at
  // the top to the one at the bottom and from the leftmost to the
  // rightmost (Xinerama's numbers, EdgeMonitors): set on the window for a
  // manager that reads it when it maps the window, and sent to the manager
  // for one that maps it already.
  void SpanFullScreenOver(const long (&top_bottom_left_right)[4]);
  // Hears of every window mapped on the screen (a notification, another
  // program's menu: the pop-up raises itself above them, as a screen
  // saver's window does) and of the screen's new size and monitors.
  void WatchScreen();

  // The next event, false when none is queued. Takes the pop-up's keyboard
  // grab again while another client (the hot key's passive grab) held it.
  bool NextEvent(WindowEvent& event);
  // Opens the input method (dead keys, the Compose key) for the window;
  // done once the first picture shows, as it reads the Compose table.
  void OpenInputMethod();
  void Flush();

 private:
  void PrepareKeyboard();
  void ReadModifiers();
  void TakeKeyboard();
  void CloseInputMethod();
  bool KeyEvent(void* key_event, WindowEvent& event);
  bool Configured(const void* configure_event);

  void* display_ = nullptr;  // Display*, kept opaque for the header
  unsigned long window_ = 0;
  std::vector<unsigned long> atoms_;  // by AtomName (x11_window.cpp)
  bool pop_up_ = false;
  bool mapped_ = false;
  bool reparented_ = false;  // into a window manager's frame
  PixelRect place_;
  long root_events_ = 0;  // what the root window tells this connection
  // The modifier bits of Alt, the third level (AltGr) and Num Lock.
  unsigned alt_mask_ = 0;
  unsigned level3_mask_ = 0;
  unsigned num_lock_mask_ = 0;
  std::bitset<256> keys_down_;  // to tell a repeat from a press
  bool keyboard_wanted_ = false;
  bool keyboard_grabbed_ = false;
  bool pointer_grabbed_ = false;
  void* input_method_ = nullptr;   // XIM
  void* input_context_ = nullptr;  // XIC
  bool input_method_tried_ = false;
  bool keyboard_prepared_ = false;
};

// Whether DISPLAY names a display that answers and has a monitor to show a
// window on; the connection it made is kept for the next X11Window to adopt.
bool ProbeDisplay();

}  // namespace glw::hosts::window
