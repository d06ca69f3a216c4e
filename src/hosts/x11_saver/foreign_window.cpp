/*
 * Connects to the X server, adopts a window by its id and keeps its size, pending repaint and
 * disappearance current for whoever draws into it. Open has to succeed first; after that
 * TakeEvents turns queued X events into member state. Failed requests take another path: the
 * process-wide Xlib handler notes them in g_x_errors, and TakeEvents or NoteRequestErrors carries
 * a lost window over into gone_.
 */
#include "hosts/x11_saver/foreign_window.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/text.h"
#include "hosts/services/quit_signals.h"

namespace glw::hosts::x11_saver {

namespace {

// Xlib reports errors to one handler per process; it learns here which
// window is ours and notes what went wrong for the code that asked.
struct XErrorNotes {
  Window watched = 0;
  bool window_gone = false;
  bool request_failed = false;
};
XErrorNotes g_x_errors;

// Stands in for Xlib's default handler, which would print the error and exit. Only an error naming
// the watched id counts as the window's loss; a failure on another resource sets request_failed
// alone.
int OnXError(Display*, XErrorEvent* event) {
  if ((event->error_code == BadWindow || event->error_code == BadDrawable) &&
      event->resourceid == g_x_errors.watched) {
    g_x_errors.window_gone = true;
  }
  g_x_errors.request_failed = true;
  return 0;
}

// The caller closed the connection (or the server went away): that is how
// a saver's life ends, not a failure to report.
int OnConnectionLost(Display*) {
  ::_exit(0);
}

Display* Dpy(void* display) {
  return static_cast<Display*>(display);
}

}  // namespace

ForeignWindow::~ForeignWindow() {
  if (display_ == nullptr) return;
  XCloseDisplay(Dpy(display_));
  g_x_errors = XErrorNotes{};
}

bool ForeignWindow::Open(uint64_t window_id, std::string& error) {
  IgnoreBrokenPipes();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    error = "cannot open the display " +
            (name != nullptr ? ShortForMessage(name) : "(DISPLAY is not set)");
    return false;
  }
  // Stored before the checks below, so the destructor closes the connection even when Open fails
  // later.
  display_ = display;
  XSetErrorHandler(&OnXError);
  XSetIOErrorHandler(&OnConnectionLost);
  window_ = window_id != 0 ? static_cast<::Window>(window_id) : DefaultRootWindow(display);
  // The watched id must be in place before the first request on the window, or its BadWindow would
  // match nothing.
  g_x_errors = XErrorNotes{.watched = window_};
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window_, &attributes) == 0 || g_x_errors.window_gone) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window_);
    error = std::string("there is no window ") + id;
    return false;
  }
  const Visual* visual = attributes.visual;
  if (attributes.depth < 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF) {
    error = "the window is not a 24-bit true-colour window";
    return false;
  }
  width_ = attributes.width;
  height_ = attributes.height;
  // Only what a bystander may ask for: no input, no redirection.
  XSelectInput(display, window_, StructureNotifyMask | ExposureMask);
  // XSelectInput only queues its request; this round trip brings in its error before window_gone
  // is read.
  XSync(display, False);
  if (g_x_errors.window_gone) {
    error = "the window went away";
    return false;
  }
  return true;
}

int ForeignWindow::ConnectionFd() const {
  return ConnectionNumber(Dpy(display_));
}

void ForeignWindow::TakeEvents() {
  Display* display = Dpy(display_);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case ConfigureNotify:
        if (event.xconfigure.window == window_) {
          width_ = event.xconfigure.width;
          height_ = event.xconfigure.height;
        }
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == window_) gone_ = true;
        break;
      case Expose:
        // count tells how many Expose events still follow: of three arriving with 2, 1 and 0, only
        // the last asks for the repaint.
        if (event.xexpose.count == 0) whole_ = true;
        break;
      default:
        break;
    }
  }
  // Reading events can also run the error handler, so its note is checked after the loop.
  if (g_x_errors.window_gone) gone_ = true;
}

bool ForeignWindow::TakeWholeRepaint() {
  const bool whole = whole_;
  whole_ = false;
  return whole;
}

void ForeignWindow::NoteRequestErrors() {
  if (g_x_errors.window_gone) gone_ = true;
}

}  // namespace glw::hosts::x11_saver
