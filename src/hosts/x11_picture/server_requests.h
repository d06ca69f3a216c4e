// What both ways of handing the picture to the X server need from it: to
// know whether it can map our memory, and to try requests it may refuse
// without Xlib's default handler ending the process.
#pragma once

#include <X11/Xlib.h>

namespace glw::hosts::x11_picture {

inline Display* Dpy(void* display) {
  return static_cast<Display*>(display);
}

// A server on another machine cannot map our memory.
bool LocalServer(Display* display);

// While it lives, a failed request is noted instead of ending the process;
// Failed() waits for the server's answers to everything sent so far.
class RequestFailures {
 public:
  explicit RequestFailures(Display* display);
  ~RequestFailures();
  RequestFailures(const RequestFailures&) = delete;
  RequestFailures& operator=(const RequestFailures&) = delete;

  bool Failed();

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace glw::hosts::x11_picture
