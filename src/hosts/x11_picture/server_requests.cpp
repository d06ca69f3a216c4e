#include "hosts/x11_picture/server_requests.h"

#include <cstring>

namespace glw::hosts::x11_picture {
namespace {

// Xlib's error handler takes no context: one flag for the one catcher
// alive at a time (the program talks to its server from one thread).
bool g_request_failed = false;

int NoteFailure(Display*, XErrorEvent*) {
  g_request_failed = true;
  return 0;
}

}  // namespace

bool LocalServer(Display* display) {
  const char* name = DisplayString(display);
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

RequestFailures::RequestFailures(Display* display)
    : display_(display), previous_(XSetErrorHandler(NoteFailure)) {
  g_request_failed = false;
}

RequestFailures::~RequestFailures() {
  XSync(display_, False);
  XSetErrorHandler(previous_);
}

bool RequestFailures::Failed() {
  XSync(display_, False);
  return g_request_failed;
}

}  // namespace glw::hosts::x11_picture
