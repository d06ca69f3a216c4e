// Other programs started by the tests, benchmarks and fuzzers: one fork and
// exec with the child's directory, its output (inherited, discarded or kept
// for the caller) and an optional last step inside the child. A child still
// running when its ChildProcess goes is killed and reaped (by the process
// that started it, not by a forked copy of that), so no test leaves
// anything behind, even when it stops half-way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glw::test {

enum class ChildOutput { kInherit, kDiscard, kKeep };

struct ChildOptions {
  std::string directory;  // where the child runs; empty: here
  ChildOutput output = ChildOutput::kInherit;
  // Runs in the child before it enters `directory` and execs; returning
  // false ends the child with kChildSetUpFailed.
  std::function<bool()> in_child = nullptr;
};

// The exit status of a child whose set-up or exec failed (a failed exec
// says why on the child's standard error).
constexpr int kChildSetUpFailed = 127;

struct ChildResult {
  int status = -1;         // exit status, 128 + the signal that ended it, or -1
  int signal = 0;          // the signal that ended it, or 0
  bool timed_out = false;  // killed at the deadline (status -1)
  std::string out;         // standard output and error, with ChildOutput::kKeep
  std::string err;
};

class ChildProcess {
 public:
  // args[0] is a path, or a name looked up on PATH.
  ChildProcess(const std::vector<std::string>& args, const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0; }
  void Signal(int signal) const;
  // Waits for the end of the child; one still running at the deadline
  // (when given) is killed.
  ChildResult Wait(std::optional<std::chrono::milliseconds> deadline = std::nullopt);

 private:
  pid_t pid_ = -1;
  pid_t parent_ = -1;
  int out_ = -1;  // kept output, in unlinked temporary files
  int err_ = -1;
};

// Starts a program and waits for its end.
ChildResult RunChild(const std::vector<std::string>& args, const ChildOptions& options = {});

// Whether a program of this name is on PATH.
bool OnPath(const std::string& name);

// A private X server (Xvfb) on a display number it picks itself, with one
// screen of the given size ("640x480x24"), its output discarded; `display`
// gets its name (":N"). Null when it did not start within 20 seconds.
std::unique_ptr<ChildProcess> StartXvfb(const std::string& screen, std::string& display);

}  // namespace glw::test
