/*
 * One handler takes all three signals and does only what a handler may: it sets a flag and writes
 * a byte to a pipe. The program can look at the flag or poll the pipe's read end.
 * InstallQuitSignals sets both up, and RestoreQuitSignals takes down the handlers and the pipe.
 */
#include "hosts/window/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace glw::platform::window {
namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct QuitSignalState {
  volatile std::sig_atomic_t arrived = 0;
  bool installed = false;
  int pipe_fds[2] = {-1, -1};  // the handler's byte wakes a wait on the read end
  struct sigaction previous[3] = {};
};

QuitSignalState g_quit_signals;

void OnQuitSignal(int signal_number) {
  if (g_quit_signals.arrived) {
    // The user insists: end now, the way the signal ends a process.
    std::signal(signal_number, SIG_DFL);
    // The signal stays blocked while its handler runs, so the default action strikes on return.
    std::raise(signal_number);
    return;
  }
  g_quit_signals.arrived = 1;
  if (g_quit_signals.pipe_fds[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_quit_signals.pipe_fds[1], &byte, 1);
    errno = saved;
  }
}

}  // namespace

void InstallQuitSignals() {
  if (g_quit_signals.installed) return;
  g_quit_signals.arrived = 0;
  // The pipe comes before the handlers, so that the first signal finds it. Without a pipe the flag
  // still works.
  if (::pipe2(g_quit_signals.pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_quit_signals.pipe_fds[0] = g_quit_signals.pipe_fds[1] = -1;
  }
  struct sigaction action = {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kQuitSignals[i], &action, &g_quit_signals.previous[i]);
  g_quit_signals.installed = true;
}

void RestoreQuitSignals() {
  if (!g_quit_signals.installed) return;
  // Handlers go back before the pipe closes, so that none writes to a closed descriptor.
  for (int i = 0; i < 3; ++i) sigaction(kQuitSignals[i], &g_quit_signals.previous[i], nullptr);
  for (int& fd : g_quit_signals.pipe_fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  g_quit_signals.installed = false;
}

bool QuitSignalArrived() {
  return g_quit_signals.arrived != 0;
}

int QuitSignalFd() {
  return g_quit_signals.pipe_fds[0];
}

}  // namespace glw::platform::window
