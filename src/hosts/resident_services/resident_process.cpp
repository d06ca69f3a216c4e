#include "hosts/resident_services/resident_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hosts/services/quit_signals.h"

namespace glw {
namespace {

// The socket's path for the farewell, which may run inside a handler for a
// lost display or a second signal and so must not allocate.
char g_socket_path[256] = {};
std::string g_answer;

// The standard streams go to /dev/null: the terminal is the shell's now.
void LeaveTerminal() {
  ::setsid();
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  if (null > 2) ::close(null);
}

}  // namespace

bool WaylandSession() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  auto is = [](const char* name, std::string_view value) {
    const char* set_to = std::getenv(name);
    return set_to != nullptr && set_to == value;
  };
  return set("WAYLAND_DISPLAY") && (is("XDG_SESSION_TYPE", "wayland") || !set("DISPLAY"));
}

int16_t RefuseResident(int16_t status, const std::string& reason) {
  std::fprintf(stderr, "GLIMWEFT(tm): %s\n", reason.c_str());
  return status;
}

int16_t FindResidentCopyOn(const std::string& desktop, int number) {
  std::string path, reason;
  int error = 0;
  if (!ResidentSocketPath(desktop, number, path, error, reason)) {
    return RefuseResident(static_cast<int16_t>(error), reason);
  }
  int16_t status = QueryResidentSocket(path, reason);
  return status == 0 || status == 1 ? status : RefuseResident(status, reason);
}

int OpenResidentSocket(const std::string& desktop, int number, int16_t& status) {
  std::string path, reason;
  int error = 0;
  int fd = -1;
  if (!ResidentSocketPath(desktop, number, path, error, reason) ||
      (fd = ListenResidentSocket(path, error, reason)) < 0) {
    status = RefuseResident(static_cast<int16_t>(error), reason);
    return -1;
  }
  std::snprintf(g_socket_path, sizeof g_socket_path, "%s", path.c_str());
  // Whichever way the copy ends at once (its display gone, a second
  // signal), the socket goes with it.
  platform::SetQuitSignalLastWords(RemoveResidentSocket);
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

int AskResidentCopyToPopUp(const std::string& desktop, int number) {
  std::string path, reason;
  int error = 0;
  if (desktop.empty()) {
    RefuseResident(1, "--pop-up: no desktop here (neither WAYLAND_DISPLAY nor DISPLAY is set)");
    return 1;
  }
  if (!ResidentSocketPath(desktop, number, path, error, reason)) {
    RefuseResident(1, "--pop-up: " + reason);
    return 1;
  }
  int16_t status = QueryResidentSocket(path, reason, ResidentRequest::kPopUp);
  if (status == 1) return 0;
  RefuseResident(1, status == 0
                        ? "--pop-up: no resident copy on " + desktop + " (start one with /T)"
                        : "--pop-up: " + reason);
  return 1;
}

}  // namespace glw
