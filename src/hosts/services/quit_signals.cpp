#include "hosts/services/quit_signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace glw::hosts {
namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kQuitSignals / sizeof kQuitSignals[0];
constexpr long kWayOutNanos = 500'000'000;

struct QuitSignalState {
  volatile std::sig_atomic_t arrived = 0;
  volatile std::sig_atomic_t signal_number = 0;  // the first to arrive
  bool ends_by_signal = false;                   // the exit raises it again
  bool installed = false;
  int pipe_fds[2] = {-1, -1};  // the handler's byte wakes a wait on the read end
  pid_t pipe_owner = 0;        // the process that made the pipe
  void (*last_words)() = nullptr;
  struct sigaction previous[kSignalCount] = {};
  // The time limit on the way out (EndSoonAfterQuitSignal).
  timer_t way_out_timer{};
  pid_t way_out_owner = 0;  // the process the timer belongs to; 0: none
  volatile std::sig_atomic_t way_out_status = 0;
};

QuitSignalState g_quit;

void StartWayOutTimer() {
  if (g_quit.way_out_owner == 0 || g_quit.way_out_owner != ::getpid()) return;
  const itimerspec once{{0, 0}, {0, kWayOutNanos}};
  timer_settime(g_quit.way_out_timer, 0, &once, nullptr);
}

void OnWayOutTimer(int) {
  SayLastWords();
  ::_exit(g_quit.way_out_status);
}

void OnQuitSignal(int signal_number) {
  if (g_quit.arrived) {
    // The user insists: end now, the way the signal ends a process.
    SayLastWords();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  g_quit.signal_number = signal_number;
  g_quit.arrived = 1;
  StartWayOutTimer();
  if (g_quit.pipe_fds[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_quit.pipe_fds[1], &byte, 1);
    errno = saved;
  }
}

void ClosePipe() {
  for (int& fd : g_quit.pipe_fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void OpenPipe() {
  ClosePipe();
  if (::pipe2(g_quit.pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_quit.pipe_fds[0] = g_quit.pipe_fds[1] = -1;
  }
  g_quit.pipe_owner = ::getpid();
  // A signal that came while there was no pipe still wakes the next wait.
  if (g_quit.arrived && g_quit.pipe_fds[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_quit.pipe_fds[1], &byte, 1);
  }
}

// Run by exit(), after the host's Shutdown and the flush of the output.
void RaiseQuitSignalAgain() {
  const int signal_number = g_quit.signal_number;
  if (!g_quit.ends_by_signal || signal_number == 0) return;
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
}

}  // namespace

void InstallQuitSignals() {
  if (g_quit.installed) return;
  g_quit.arrived = 0;
  g_quit.signal_number = 0;
  OpenPipe();
  struct sigaction action = {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kQuitSignals[i], &action, &g_quit.previous[i]);
  g_quit.installed = true;
}

void RestoreQuitSignals() {
  if (!g_quit.installed) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kQuitSignals[i], &g_quit.previous[i], nullptr);
  ClosePipe();
  g_quit.installed = false;
}

bool QuitSignalArrived() {
  return g_quit.arrived != 0;
}

int QuitSignalNumber() {
  return g_quit.signal_number;
}

void EndByQuitSignalAtExit() {
  static const bool registered = std::atexit(&RaiseQuitSignalAgain) == 0;
  g_quit.ends_by_signal = registered;
}

int QuitSignalFd() {
  if (!g_quit.installed) return -1;
  // A pipe shared with the process this copy was forked from would hand
  // one process's signal to the other.
  if (g_quit.pipe_owner != ::getpid()) OpenPipe();
  return g_quit.pipe_fds[0];
}

void SetQuitSignalLastWords(void (*last_words)()) {
  g_quit.last_words = last_words;
}

void SayLastWords() {
  if (g_quit.last_words != nullptr) g_quit.last_words();
}

void EndSoonAfterQuitSignal(int exit_status) {
  g_quit.way_out_status = exit_status;
  if (g_quit.way_out_owner == ::getpid()) return;
  struct sigaction action = {};
  action.sa_handler = &OnWayOutTimer;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  g_quit.way_out_owner =
      timer_create(CLOCK_MONOTONIC, &event, &g_quit.way_out_timer) == 0 ? ::getpid() : 0;
  // A signal that came first is timed from now.
  if (g_quit.arrived) StartWayOutTimer();
}

void IgnoreBrokenPipes() {
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace glw::hosts
