#include "hosts/resident_services/resident_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "hosts/resident_services/screensaver_bus.h"
#include "hosts/services/quit_signals.h"
#include "hosts/services/real_time_host.h"

namespace glw::hosts {
namespace {

// The socket's path for the farewell, which may run inside a handler for a
// lost display or a second signal and so must not allocate.
char g_socket_path[256] = {};
std::string g_answer;

// The descriptors beyond the standard three that the program was started
// with: a caller's pipe (`x=$(glimweft /T)`), a shell's or a supervisor's
// spare ones. Read before main, when nothing of ours is open yet.
std::vector<int> OpenDescriptors() {
  std::vector<int> found;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return found;
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != own) found.push_back(fd);
  }
  ::closedir(dir);
  return found;
}
const std::vector<int> g_inherited_fds = OpenDescriptors();

// The standard streams go to /dev/null: the terminal is the shell's now.
// The inherited descriptors are closed, as a daemon closes them: whoever
// waits for their other end to close (a shell reading the command's output)
// would otherwise wait as long as the copy stays resident.
void LeaveTerminal() {
  ::setsid();
  for (int fd : g_inherited_fds) ::close(fd);
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  if (null > 2) ::close(null);
}

// What the host's sleep serves while the copy is popped up.
struct PoppedUpWatches {
  std::array<int, 2> bus_fds = {-1, -1};
  int listen_fd = -1;
};
PoppedUpWatches g_watches;

void OnBusReady(void*) {
  ProcessScreenSaverBus();
  ServeWhilePoppedUp(true, g_watches.listen_fd);  // a bus that went away is no longer watched
}

void OnQuery(void*) {
  // A copy that is up already has nothing more to do for a pop-up request.
  AnswerResidentQuery(g_watches.listen_fd, g_answer);
}

}  // namespace

int16_t FindResidentCopyOn(const std::string& desktop, int number, std::string& reason) {
  std::string path;
  int error = 0;
  if (!ResidentSocketPath(desktop, number, path, error, reason)) {
    return static_cast<int16_t>(error);
  }
  return QueryResidentSocket(path, reason);
}

int16_t DesktopResidentLayer::Refuse(int16_t status, const std::string& reason) {
  refusal_ = reason;
  return status;
}

int16_t DesktopResidentLayer::FindCopyOn(const std::string& desktop, int number) {
  std::string reason;
  const int16_t status = FindResidentCopyOn(desktop, number, reason);
  return status == 0 || status == 1 ? status : Refuse(status, reason);
}

int OpenResidentSocket(const std::string& desktop, int number, int16_t& status,
                       std::string& reason) {
  std::string path;
  int error = 0;
  int fd = -1;
  if (!ResidentSocketPath(desktop, number, path, error, reason) ||
      (fd = ListenResidentSocket(path, error, reason)) < 0) {
    status = static_cast<int16_t>(error);
    return -1;
  }
  std::snprintf(g_socket_path, sizeof g_socket_path, "%s", path.c_str());
  // Whichever way the copy ends at once (its display gone, with or without
  // a pop-up; a second signal), the socket goes with it.
  SetQuitSignalLastWords(RemoveResidentSocket);
  status = 0;
  return fd;
}

void RemoveResidentSocket() {
  if (g_socket_path[0] != '\0') ::unlink(g_socket_path);
  g_socket_path[0] = '\0';
}

int GoIntoBackground(const std::string& id, int number) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return errno;
  // The parent's part ends here, without tidying anything the child goes
  // on using.
  if (child > 0) ::_exit(0);
  LeaveTerminal();
  g_answer = id + " " + std::to_string(number) + " " + std::to_string(::getpid()) + "\n";
  return 0;
}

const std::string& ResidentAnswer() {
  return g_answer;
}

void ServeWhilePoppedUp(bool on, int listen_fd) {
  for (int& fd : g_watches.bus_fds) {
    if (fd >= 0) StopWatching(fd);
    fd = -1;
  }
  if (g_watches.listen_fd >= 0) StopWatching(g_watches.listen_fd);
  g_watches.listen_fd = -1;
  if (!on) return;
  pollfd fds[2];
  const int count = ScreenSaverBusPollFds(fds, 2);
  for (int i = 0; i < count; ++i) {
    g_watches.bus_fds[static_cast<size_t>(i)] = fds[i].fd;
    WatchWhileWaiting(fds[i].fd, OnBusReady, nullptr);
  }
  if (listen_fd >= 0) {
    g_watches.listen_fd = listen_fd;
    WatchWhileWaiting(listen_fd, OnQuery, nullptr);
  }
}

}  // namespace glw::hosts
