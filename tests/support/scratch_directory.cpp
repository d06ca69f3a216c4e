/*
 * Gives a test a uniquely named directory that is deleted with its object, and a scope that enters
 * a directory and returns afterwards. Failing to make, enter or leave a directory aborts the
 * process, while errors during deletion are ignored.
 */
#include "scratch_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace glw::test {
namespace {

[[noreturn]] void Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "glw test support: cannot %s %s\n", what, path.c_str());
  std::abort();
}

}  // namespace

ScratchDirectory::ScratchDirectory(const std::string& name, const std::string& base)
    : owner_(::getpid()) {
  std::error_code error;
  std::string parent = base;
  if (parent.empty()) parent = std::filesystem::temp_directory_path(error).string();
  if (parent.empty()) parent = "/tmp";
  std::string safe = name;
  for (char& c : safe) {
    if (c == '/') c = '_';
  }
  path_ = parent + "/glw-" + safe + "-XXXXXX";
  if (!::mkdtemp(path_.data())) Fail("make the scratch directory", path_);
}

ScratchDirectory::~ScratchDirectory() {
  // A forked child holds a copy of this object and must not delete the directory its parent still
  // uses.
  if (::getpid() != owner_) return;
  // A test may have left parts of it read-only.
  std::error_code error;
  ::chmod(path_.c_str(), 0700);
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // symlink_status does not follow links, so a directory outside that is merely linked to keeps
    // its mode.
    if (it->symlink_status(error).type() == std::filesystem::file_type::directory) {
      ::chmod(it->path().c_str(), 0700);
    }
  }
  std::filesystem::remove_all(path_, error);
}

InDirectory::InDirectory(const std::string& directory) {
  // An open descriptor leads back even if the starting directory is renamed meanwhile.
  home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home_ < 0) Fail("open", "the current directory");
  if (::chdir(directory.c_str()) != 0) Fail("enter", directory);
}

InDirectory::~InDirectory() {
  if (::fchdir(home_) != 0) Fail("go back to", "the starting directory");
  ::close(home_);
}

}  // namespace glw::test
