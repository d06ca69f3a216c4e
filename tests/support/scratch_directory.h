// Scratch space for the tests, benchmarks and fuzzers: a fresh empty
// directory that is removed with everything in it when its guard goes (in
// the process that made it: a forked copy that exits leaves it alone), and
// a guard that makes a directory the current one for a while.
#pragma once

#include <sys/types.h>

#include <string>

namespace glw::test {

class ScratchDirectory {
 public:
  // Makes BASE/glw-NAME-XXXXXX, BASE being the system's temporary
  // directory ($TMPDIR) when empty; a failure ends the process.
  explicit ScratchDirectory(const std::string& name, const std::string& base = "");
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  pid_t owner_;
};

// The directory is the current one while the guard lives; then the one
// that was current before is again (found by its handle, not its name).
class InDirectory {
 public:
  explicit InDirectory(const std::string& directory);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  int home_ = -1;
};

}  // namespace glw::test
