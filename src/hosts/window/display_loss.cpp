#include "hosts/window/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

#include "hosts/services/quit_signals.h"

namespace glw::platform::window {
namespace {

volatile std::sig_atomic_t g_exit_status = kDisplayLostStatus;

int DisplayLost(Display*) {
  static constexpr std::string_view kLine = "GLIMWEFT(tm): the display went away.\n";
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, kLine.data(), kLine.size());
  SayLastWords();
  ::_exit(g_exit_status);
}

// A request about a window that is already gone is no reason to end; the
// lost connection itself comes to DisplayLost. (Xlib's default would exit,
// with the same trouble as above.)
int IgnoreRequestError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

void EndRunWhenDisplayIsLost(bool resident_copy) {
  g_exit_status = resident_copy ? 0 : kDisplayLostStatus;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return;
  XSetIOErrorHandler(DisplayLost);
  XSetErrorHandler(IgnoreRequestError);
}

}  // namespace glw::platform::window
