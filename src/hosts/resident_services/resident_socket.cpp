/*
 * Lets one copy of the program be found and asked to pop up by another of the same user, through a
 * Unix stream socket whose path follows from display and number. Both sides derive that path with
 * ResidentSocketPath, so they meet only if their environment yields the same directory. The asking
 * side connects, sends one line and waits briefly for an answer; the resident side listens,
 * accepts one peer per call and reports what it wanted. A query should precede listening, since
 * only the query clears a dead socket file, over which bind would fail.
 */
#include "hosts/resident_services/resident_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace glw::hosts {
namespace {

// Longer than kRequestWaitMs, so a copy that waits out a silent peer's 200 ms can still answer
// within this time.
constexpr int kAnswerWaitMs = 1000;
// A peer writes its request as it connects; one that has said nothing by
// then asks the old question.
constexpr int kRequestWaitMs = 200;
constexpr std::string_view kPopUpLine = "pop-up\n";
constexpr std::string_view kQueryLine = "query\n";

// $XDG_RUNTIME_DIR is taken when it is a directory of ours that nobody else
// may write in, so that nobody can plant or remove sockets in it.
bool UsableRuntimeDirectory(const char* dir) {
  struct stat info {};
  // 022 are the write bits of group and others: mode 0755 passes, 0775 leaves 020 and is turned
  // down. A relative path is turned down too, as it would depend on the working directory.
  return dir != nullptr && dir[0] == '/' && ::stat(dir, &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 022) == 0;
}

// The fallback directory is made by us with mode 0700; one found there
// that is anything else (another user's, a link, open to others) is
// refused rather than used or changed.
bool MakePrivateDirectory(const std::string& dir, int& error, std::string& reason) {
  // EEXIST is no failure here: a directory from an earlier run is expected, and the checks below
  // decide whether it will do.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = errno;
    reason = "cannot make " + dir + ": " + std::strerror(error);
    return false;
  }
  struct stat info {};
  // lstat does not follow a link, so a link fails the S_ISDIR test even when it leads to a proper
  // directory.
  if (::lstat(dir.c_str(), &info) != 0) {
    error = errno;
    reason = "cannot use " + dir + ": " + std::strerror(error);
    return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0777) != 0700) {
    error = EACCES;
    reason = "resident mode refused: " + dir + " is not a directory of this user with mode 0700";
    return false;
  }
  return true;
}

// ":0.0" and ":0" are one display; the name may only hold harmless bytes.
std::string DisplayPart(const std::string& display) {
  std::string name = display;
  size_t colon = name.rfind(':');
  // The search starts at the last colon, so dots in a host name stay: "a.b:0.1" becomes "a.b:0". A
  // name without a colon keeps its dots.
  size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) name.erase(dot);
  for (char& c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '-' || c == ':';
    // A slash becomes an underscore as well, so the name stays a single path component.
    if (!plain) c = '_';
  }
  return name;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The terminating zero must fit too, hence >=; a path is refused rather than cut, as a cut one
  // could name another socket.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The kernel supplies these credentials, not the peer. On a connected socket they are those of the
// listening side, on an accepted one those of the connecting side.
bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

bool ResidentSocketPath(const std::string& display, int number, std::string& path, int& error,
                        std::string& reason) {
  std::string dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (UsableRuntimeDirectory(runtime)) {
    dir = runtime;
  } else {
    const char* temporary = std::getenv("TMPDIR");
    dir = std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") +
          "/glimweft-" + std::to_string(::getuid());
    if (!MakePrivateDirectory(dir, error, reason)) return false;
  }
  // For ":0.0" and number 2 the file is "glimweft-:0-2" in the chosen directory.
  path = dir + "/glimweft-" + DisplayPart(display) + "-" + std::to_string(number);
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    error = ENAMETOOLONG;
    reason = "the socket path " + path + " is too long";
    return false;
  }
  return true;
}

// Returns 1 when a copy of this user accepts the connection, 0 when no socket is there or a dead
// one was removed, else an errno value.
int16_t QueryResidentSocket(const std::string& path, std::string& reason, ResidentRequest request) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return ENAMETOOLONG;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return static_cast<int16_t>(errno);
  int16_t status = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    // ENOENT means that no socket was ever made or that it was removed at the end: nobody is
    // resident, which is no error.
    status = error == ENOENT ? 0 : static_cast<int16_t>(error);
    if (error == ECONNREFUSED) {
      // Nobody listens: a copy of ours that ended without tidying up, when
      // it is a socket of ours; anything else is left alone.
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
          info.st_uid == ::getuid()) {
        ::unlink(path.c_str());
        status = 0;
      } else {
        status = EEXIST;
        reason =
            "resident mode refused: " + path + " is in the way and is not a socket of this user";
      }
    } else if (status != 0) {
      reason = "cannot reach " + path + ": " + std::strerror(error);
    }
  } else if (PeerIsUs(fd)) {
    const std::string_view line = request == ResidentRequest::kPopUp ? kPopUpLine : kQueryLine;
    [[maybe_unused]] ssize_t sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    // A copy that is busy answers only when it waits again; it is resident
    // all the same, so the answer is not required.
    pollfd answer{fd, POLLIN, 0};
    // The answer's text is dropped. The connection alone proves residence, since the kernel
    // completes it from the listen queue before the copy accepts.
    if (::poll(&answer, 1, kAnswerWaitMs) > 0) {
      char text[64];
      [[maybe_unused]] ssize_t got = ::recv(fd, text, sizeof text, 0);
    }
    status = 1;
  }
  ::close(fd);
  return status;
}

int ListenResidentSocket(const std::string& path, int& error, std::string& reason) {
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    error = ENAMETOOLONG;
    return -1;
  }
  // Non-blocking, so that accept returns at once if the peer that woke the copy is gone again.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = errno;
    reason = std::string("cannot make a socket: ") + std::strerror(error);
    return -1;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0) {
    error = errno;
    reason = "cannot make the socket " + path + ": " + std::strerror(error);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Serves one waiting peer and can hold up the caller for kRequestWaitMs. Failed accepts, other
// users, silence and unknown lines all come back as kQuery, so only an exact request pops anything
// up.
ResidentRequest AnswerResidentQuery(int listen_fd, const std::string& answer) {
  int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return ResidentRequest::kQuery;
  ResidentRequest request = ResidentRequest::kQuery;
  if (PeerIsUs(fd)) {
    char line[16];
    pollfd said{fd, POLLIN, 0};
    ssize_t got = ::poll(&said, 1, kRequestWaitMs) > 0 ? ::recv(fd, line, sizeof line, 0) : 0;
    // The whole line must match: "pop-up\n" is 7 bytes, and the 16-byte buffer leaves room for a
    // longer line to show itself as different.
    if (got > 0 && std::string_view(line, static_cast<size_t>(got)) == kPopUpLine) {
      request = ResidentRequest::kPopUp;
    }
    [[maybe_unused]] ssize_t sent = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  }
  ::close(fd);
  return request;
}

// An empty variable counts as unset. With both displays set, XDG_SESSION_TYPE decides: "wayland"
// gives true, "x11" or nothing gives false.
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

// Returns 0 once a copy was reached, else 1 after printing the reason to stderr.
int AskResidentCopyToPopUp(const std::string& desktop, int number) {
  auto refuse = [](const std::string& reason) {
    std::fprintf(stderr, "GLIMWEFT(tm): --pop-up: %s\n", reason.c_str());
    return 1;
  };
  if (desktop.empty())
    return refuse("no desktop here (neither WAYLAND_DISPLAY nor DISPLAY is set)");
  std::string path, reason;
  int error = 0;
  if (!ResidentSocketPath(desktop, number, path, error, reason)) return refuse(reason);
  const int16_t status = QueryResidentSocket(path, reason, ResidentRequest::kPopUp);
  if (status == 1) return 0;
  return refuse(status == 0 ? "no resident copy on " + desktop + " (start one with /T)" : reason);
}

}  // namespace glw::hosts
