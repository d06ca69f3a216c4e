// Shared by the fuzz targets: a private scratch directory that is the
// current directory while one input runs (the program reads and writes
// GLWSETUP.BIN there), and the starting directory again afterwards, so that
// libFuzzer's relative corpus and artifact paths keep working.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "scratch_directory.h"

namespace glw::fuzz {

class InScratchDirectory {
 public:
  explicit InScratchDirectory(const char* name) : in_dir_(Directory(name)) {}

 private:
  // One directory for the whole run, in GLW_FUZZ_SCRATCH or else in memory
  // where that is possible.
  static const std::string& Directory(const char* name) {
    static const test::ScratchDirectory directory(name, Base());
    return directory.Path();
  }
  static std::string Base() {
    if (const char* base = std::getenv("GLW_FUZZ_SCRATCH")) return base;
    return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  }
  test::InDirectory in_dir_;
};

}  // namespace glw::fuzz
