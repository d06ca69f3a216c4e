/*
 * Turns the first quit signal into a flag for the program to poll, while a second one ends the
 * process. Installing saves the previous handlers and restoring puts them back; a repeated call of
 * either does nothing.
 */
#include "platform/window/quit_signals.h"

#include <csignal>

namespace glw::platform::window {
namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct QuitSignalState {
  volatile std::sig_atomic_t arrived = 0;
  bool installed = false;
  struct sigaction previous[3] = {};
};

QuitSignalState g_quit_signals;

void OnQuitSignal(int signal_number) {
  if (g_quit_signals.arrived) {
    // The user insists: end now, the way the signal ends a process.
    std::signal(signal_number, SIG_DFL);
    // The signal is blocked while its own handler runs, so the default action strikes when this
    // handler returns.
    std::raise(signal_number);
    return;
  }
  g_quit_signals.arrived = 1;
}

}  // namespace

void InstallQuitSignals() {
  if (g_quit_signals.installed) return;
  // Cleared before the handlers go in, so a signal that arrives during the loop is kept.
  g_quit_signals.arrived = 0;
  struct sigaction action = {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kQuitSignals[i], &action, &g_quit_signals.previous[i]);
  g_quit_signals.installed = true;
}

void RestoreQuitSignals() {
  if (!g_quit_signals.installed) return;
  for (int i = 0; i < 3; ++i) sigaction(kQuitSignals[i], &g_quit_signals.previous[i], nullptr);
  g_quit_signals.installed = false;
}

// Stays true after RestoreQuitSignals; the next install clears it.
bool QuitSignalArrived() {
  return g_quit_signals.arrived != 0;
}

}  // namespace glw::platform::window
