/*
 * Runs another program through fork and exec, and collects its exit status and, if asked, its
 * output. The constructor sets up the child's directory and standard streams; Wait reaps it and
 * reads the kept files, and the destructor kills and reaps a child nobody waited for. pid_ ties
 * these together: it is positive only while there is a child to reap. RunChild and StartXvfb are
 * built on the same class, one waiting at once and the other handing the running child to the
 * caller.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace glw::test {
namespace {

// An unlinked temporary file for a child's output; -1 when none is wanted.
int KeptOutputFile() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/glw-output-XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // The name goes at once, but the file lives on until the last descriptor to it is closed.
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

// The child's stream is a duplicate of this descriptor and shares its offset, which stands at the
// end after the child has written. Without the rewind the read would return nothing.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// In the child: fd becomes `target`, without the close-on-exec flag.
bool Redirect(int fd, int target) {
  return fd >= 0 && ::dup2(fd, target) == target;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args, const ChildOptions& options) {
  if (options.output == ChildOutput::kKeep) {
    out_ = KeptOutputFile();
    err_ = KeptOutputFile();
  }
  // argv points into these strings, so the vector must not change once the pointers are taken.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  parent_ = ::getpid();
  pid_ = ::fork();
  // The parent leaves here, also when fork fails: pid_ is then -1, and Wait returns the default
  // result with status -1.
  if (pid_ != 0) return;
  // _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
  // run or be written twice.
  if (options.in_child && !options.in_child()) ::_exit(kChildSetUpFailed);
  if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
    ::_exit(kChildSetUpFailed);
  }
  if (!Redirect(::open("/dev/null", O_RDONLY), 0)) ::_exit(kChildSetUpFailed);
  if (options.output == ChildOutput::kDiscard) {
    int null = ::open("/dev/null", O_WRONLY);
    if (!Redirect(null, 1) || !Redirect(null, 2)) ::_exit(kChildSetUpFailed);
  } else if (options.output == ChildOutput::kKeep) {
    if (!Redirect(out_, 1) || !Redirect(err_, 2)) ::_exit(kChildSetUpFailed);
  }
  ::execvp(argv[0], argv.data());
  // Said on the child's standard error, which the caller may be keeping.
  const std::string why = "cannot run " + copies[0] + ": " + std::strerror(errno) + "\n";
  [[maybe_unused]] ssize_t written = ::write(2, why.data(), why.size());
  ::_exit(kChildSetUpFailed);
}

ChildProcess::~ChildProcess() {
  if (Running() && ::getpid() == parent_) {
    Signal(SIGKILL);
    Wait();
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

void ChildProcess::Signal(int signal) const {
  if (Running()) ::kill(pid_, signal);
}

ChildResult ChildProcess::Wait(std::optional<std::chrono::milliseconds> deadline) {
  ChildResult result;
  if (!Running()) return result;
  int status = 0;
  if (deadline) {
    const auto end = std::chrono::steady_clock::now() + *deadline;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= end) {
        Signal(SIGKILL);
        result.timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Without a deadline this is the only wait. After a timeout it reaps the killed child; otherwise
  // the loop above has already done so.
  if (!deadline || result.timed_out) {
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The system may reuse a reaped pid, so it is forgotten before anything could signal it again.
  pid_ = -1;
  if (result.timed_out) {
    result.status = -1;
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    // A child ended by SIGKILL, signal 9, gives 137.
    result.status = 128 + result.signal;
  } else {
    result.status = WEXITSTATUS(status);
  }
  if (out_ >= 0) result.out = ReadAll(out_);
  if (err_ >= 0) result.err = ReadAll(err_);
  return result;
}

ChildResult RunChild(const std::vector<std::string>& args, const ChildOptions& options) {
  return ChildProcess(args, options).Wait();
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // For "/usr/bin:/bin" start goes 0, 9, 14 and stops, being past the length of 13.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (::access((dirs.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::unique_ptr<ChildProcess> StartXvfb(const std::string& screen, std::string& display) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return nullptr;
  ChildOptions options;
  options.output = ChildOutput::kDiscard;
  options.in_child = [&] { return ::close(pipe_fds[0]) == 0; };
  // The write end has no close-on-exec flag, so the server inherits it under the same number. The
  // parent must close its own copy, or a server that dies early would not end the read.
  auto server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-nolisten",
                               "tcp", "-noreset", "-screen", "0", screen},
      options);
  ::close(pipe_fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  char c;
  pollfd ready{pipe_fds[0], POLLIN, 0};
  while (::poll(&ready, 1, 20000) > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  ::close(pipe_fds[0]);
  // Returning here destroys server, which kills and reaps it if it is still running.
  if (number.empty()) return nullptr;
  display = ":" + number;
  return server;
}

}  // namespace glw::test
