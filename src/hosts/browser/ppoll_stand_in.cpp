// Emscripten's C library has poll() but not ppoll(), which the shared
// real-time loop's descriptor wait calls. The browser host sleeps its own
// way and never waits on descriptors: this stand-in only completes the
// link, and answers as poll() does, to the millisecond.
#include <poll.h>
#include <signal.h>
#include <time.h>

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t*) {
  const int ms =
      timeout == nullptr
          ? -1
          : static_cast<int>(timeout->tv_sec * 1000 + (timeout->tv_nsec + 999'999) / 1'000'000);
  return ::poll(fds, count, ms);
}
