// Shared by the fuzz targets: a private scratch directory that is the
// current directory while one input runs (the program reads and writes
// GLWSETUP.BIN there), and the starting directory again afterwards, so that
// libFuzzer's relative corpus and artifact paths keep working.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace glw::fuzz {

class InScratchDirectory {
 public:
  explicit InScratchDirectory(const char* name) {
    static const std::string dir = MakeDirectory(name);
    home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home_ < 0 || ::chdir(dir.c_str()) != 0) Fail("enter");
  }
  ~InScratchDirectory() {
    if (::fchdir(home_) != 0) Fail("leave");
    ::close(home_);
  }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  static std::string MakeDirectory(const char* name) {
    const char* base = std::getenv("GLW_FUZZ_SCRATCH");
    if (!base) base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/glw-" + name + "-XXXXXX";
    if (!::mkdtemp(dir.data())) Fail("make");
    return dir;
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "glw fuzz: cannot %s the scratch directory\n", what);
    std::abort();
  }
  int home_ = -1;
};

}  // namespace glw::fuzz
