/*
 * Signal handlers here only set an atomic flag and write a byte to a pipe, so a loop sleeping on
 * the read end wakes and does the real work outside the handler. The loop drains the pipe, then
 * takes each flag, which clears it. Fatal signals cannot wait for the loop: their handler itself
 * writes the stored reset sequence and terminal modes, provided they were armed beforehand.
 */
#include "hosts/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "hosts/services/quit_signals.h"

namespace glw::hosts::terminal {
namespace {

struct SignalState {
  std::atomic<bool> stop{false};
  std::atomic<bool> resumed{false};
  std::atomic<bool> resized{false};
  std::atomic<bool> armed{false};
  int wake_fds[2] = {-1, -1};  // a handler's byte wakes a wait on the read end
  int fd = -1;
  termios modes{};
  char reset[256] = {};
  size_t reset_length = 0;
};

SignalState g_signals;

// An atomic built on a lock could deadlock when a handler interrupts the code holding it.
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void EmergencyRestore() {
  // The exchange lets one caller through per arming, so a fatal signal during a quit does not
  // restore twice.
  if (!g_signals.armed.exchange(false)) return;
  const char* at = g_signals.reset;
  size_t left = g_signals.reset_length;
  while (left > 0) {
    ssize_t written = ::write(g_signals.fd, at, left);
    if (written <= 0) break;
    at += written;
    left -= static_cast<size_t>(written);
  }
  ::tcsetattr(g_signals.fd, TCSANOW, &g_signals.modes);
}

void OnFatal(int signal_number) {
  int saved_errno = errno;
  EmergencyRestore();
  errno = saved_errno;
  // The handler was reset on entry: the signal now ends the process as usual.
  ::raise(signal_number);
}

void Wake() {
  if (g_signals.wake_fds[1] < 0) return;
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(g_signals.wake_fds[1], &byte, 1);
  errno = saved_errno;
}

void OnStop(int) {
  // The flag is set before the byte is written, so whoever the byte wakes finds it.
  g_signals.stop.store(true);
  Wake();
}
void OnContinue(int) {
  g_signals.resumed.store(true);
  Wake();
}
void OnResize(int) {
  g_signals.resized.store(true);
  Wake();
}

void Catch(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallTerminalSignals() {
  InstallQuitSignals();
  // The pipe is made once and kept for later calls. Non-blocking ends keep a handler from hanging
  // on a full pipe and let the drain stop at an empty one.
  if (g_signals.wake_fds[0] < 0 && ::pipe2(g_signals.wake_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_signals.wake_fds[0] = g_signals.wake_fds[1] = -1;
  }
  SetQuitSignalLastWords(EmergencyRestore);
  // SA_NODEFER leaves the signal unblocked, so the raise in OnFatal acts at once.
  for (int s : kFatalSignals) Catch(s, OnFatal, SA_RESETHAND | SA_NODEFER);
  Catch(SIGTSTP, OnStop, SA_RESTART);
  Catch(SIGCONT, OnContinue, SA_RESTART);
  Catch(SIGWINCH, OnResize, SA_RESTART);
}

bool TakeStopSignal() {
  return g_signals.stop.exchange(false);
}
bool TakeContinueSignal() {
  return g_signals.resumed.exchange(false);
}
bool TakeResizeSignal() {
  return g_signals.resized.exchange(false);
}

int TerminalSignalFd() {
  return g_signals.wake_fds[0];
}

void TakeSignalWakes() {
  char bytes[64];
  while (g_signals.wake_fds[0] >= 0 && ::read(g_signals.wake_fds[0], bytes, sizeof bytes) > 0) {
  }
}

void ArmEmergencyRestore(int fd, const termios& modes, std::string_view reset_sequence) {
  // Disarmed while the fields change, so a signal arriving midway does not restore from
  // half-written data.
  g_signals.armed.store(false);
  g_signals.fd = fd;
  g_signals.modes = modes;
  size_t length = std::min(reset_sequence.size(), sizeof g_signals.reset);
  std::memcpy(g_signals.reset, reset_sequence.data(), length);
  g_signals.reset_length = length;
  g_signals.armed.store(true);
}

void DisarmEmergencyRestore() {
  g_signals.armed.store(false);
}

void StopUntilContinued() {
  // With OnStop still installed, the raise would only set the flag again.
  Catch(SIGTSTP, SIG_DFL, 0);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  Catch(SIGTSTP, OnStop, SA_RESTART);
  g_signals.stop.store(false);
}

}  // namespace glw::hosts::terminal
