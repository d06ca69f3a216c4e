/*
 * Turns SIGUSR1 into a flag plus a readable pipe: the handler sets both, FreshStartFd gives a poll
 * something to wake on, and TakeFreshStart consumes them. The state is one per process and keeps
 * the former signal action until RestoreFreshStartSignal.
 */
#include "hosts/x11_saver/fresh_start_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace glw::hosts::x11_saver {
namespace {

struct FreshStartState {
  volatile std::sig_atomic_t arrived = 0;
  bool installed = false;
  int pipe_fds[2] = {-1, -1};
  struct sigaction previous = {};
};

FreshStartState g_fresh_start;

void OnFreshStart(int) {
  g_fresh_start.arrived = 1;
  if (g_fresh_start.pipe_fds[1] >= 0) {
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_fresh_start.pipe_fds[1], &byte, 1);
    errno = saved;
  }
}

}  // namespace

void InstallFreshStartSignal() {
  if (g_fresh_start.installed) return;
  if (::pipe2(g_fresh_start.pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_fresh_start.pipe_fds[0] = g_fresh_start.pipe_fds[1] = -1;
  }
  struct sigaction action = {};
  action.sa_handler = &OnFreshStart;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, &g_fresh_start.previous);
  g_fresh_start.installed = true;
}

void RestoreFreshStartSignal() {
  if (!g_fresh_start.installed) return;
  // The old action returns before the pipe closes, so a later signal does not reach a handler
  // whose descriptor is gone.
  sigaction(SIGUSR1, &g_fresh_start.previous, nullptr);
  for (int& fd : g_fresh_start.pipe_fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  g_fresh_start.installed = false;
}

bool TakeFreshStart() {
  if (!g_fresh_start.arrived) return false;
  // Cleared before the drain: a signal landing during the reads sets it again, and the next call
  // reports it.
  g_fresh_start.arrived = 0;
  char bytes[16];
  while (g_fresh_start.pipe_fds[0] >= 0 &&
         ::read(g_fresh_start.pipe_fds[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}

int FreshStartFd() {
  return g_fresh_start.pipe_fds[0];
}

}  // namespace glw::hosts::x11_saver
