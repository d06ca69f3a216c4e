#include "hosts/window/x11_desktop.h"

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/services/quit_signals.h"

namespace glw::hosts::window {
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

// A path from the environment when it is absolute: a relative one would
// name a place under whichever directory the program was started in.
const char* AbsolutePathIn(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory of ours alone: made 0700 if missing, else one the user owns
// that nobody else may write. A link is followed: a cache home kept on
// another disk is still the user's.
bool OwnDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

void KeepComposeTableCached() {
  // XCOMPOSECACHE set at all, even to nothing, is the user's own choice.
  const char* home = AbsolutePathIn("HOME");
  if (std::getenv("XCOMPOSECACHE") != nullptr || ::geteuid() == 0 || home == nullptr) return;
  if (IsDirectory(std::string(home) + "/.compose-cache")) return;  // libX11's own place
  const char* cache_home = AbsolutePathIn("XDG_CACHE_HOME");
  const std::string cache = cache_home != nullptr ? cache_home : std::string(home) + "/.cache";
  if (!OwnDirectory(cache) || !OwnDirectory(cache + "/glimweft")) return;
  ::setenv("XCOMPOSECACHE", (cache + "/glimweft").c_str(), 1);
}

void EndRunWhenDisplayIsLost(bool resident_copy) {
  g_exit_status = resident_copy ? 0 : kDisplayLostStatus;
  XSetIOErrorHandler(DisplayLost);
  XSetErrorHandler(IgnoreRequestError);
}

}  // namespace glw::hosts::window
