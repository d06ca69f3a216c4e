/*
 * Replaces a file in one step: the new contents go into a hidden temporary file in the target's
 * own directory, which is then renamed over the target. Create must succeed before Commit, and
 * Abandon drops an unfinished attempt. Leftovers of interrupted runs are recognised by the same
 * name prefix that Create uses. The other helpers resolve symbolic links, test whether a file may
 * be replaced, and write a whole buffer.
 */
#include "common/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "common/text.h"

namespace glw {
namespace {

namespace fs = std::filesystem;

fs::path DirectoryOf(const fs::path& file) {
  // A bare file name has an empty parent path, which the system calls would refuse.
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The hidden name's parts: ".NAME.tmp-" and six characters that mkstemp
// makes unique. A long NAME is cut so that the whole stays a valid name.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kUniqueLength = 6;
// With the dot, the mark and the unique part the name has at most 1 + 200 + 5 + 6 = 212 bytes,
// below the usual limit of 255.
constexpr size_t kLongestNamePart = 200;

std::string TemporaryPrefix(const fs::path& target) {
  return "." + target.filename().string().substr(0, kLongestNamePart) + std::string(kTemporaryMark);
}

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kUniqueLength || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool OthersMayWrite(const struct stat& directory) {
  // The sticky bit makes no difference: a directory with mode 1777 counts as writable by others.
  return (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

// Follows the links one at a time, so that the owner of each link and the directory holding it can
// be checked. On a refusal target is left unchanged.
bool FollowTrustedLinks(const std::string& path, std::string& target, std::string& reason) {
  fs::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link {
    }, directory{};
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (::stat(DirectoryOf(at).c_str(), &directory) == 0 && OthersMayWrite(directory) &&
        link.st_uid != ::geteuid() && link.st_uid != 0) {
      reason = "another user's link in a shared directory";
      return false;
    }
    std::error_code error;
    const fs::path next = fs::read_symlink(at, error);
    if (error) break;  // gone in between: the open reports it
    // A relative link counts from the directory that holds it: /a/b pointing to c leads to /a/c.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  target = at.string();  // after a loop of links, the open reports it
  return true;
}

// Returns 0 or an errno value; a path that does not exist gives ENOENT. The test uses the
// effective user, as the later file operations do.
int ReplaceRefusal(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  struct stat info {};
  // Root passes the access test even on a read-only file, so the mode bits decide: 0444 is
  // refused.
  if (::geteuid() == 0 && ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0) {
    return EACCES;
  }
  return 0;
}

bool ReplacementFile::Create(const std::string& target, std::string& reason) {
  Abandon();
  target_ = target;
  const fs::path directory = DirectoryOf(target);
  struct stat old_file {};
  const bool replacing = ::stat(target.c_str(), &old_file) == 0;
  mode_t mode = 0;
  if (replacing) {
    mode = old_file.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file the mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // The same directory means the same file system, which rename needs. mkostemp overwrites the X
  // characters in place and creates the file with mode 0600.
  temporary_ = (directory / TemporaryPrefix(target)).string() + std::string(kUniqueLength, 'X');
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    reason = "cannot create a file in the directory " +
             ShortForMessage(fs::absolute(directory).lexically_normal().string()) + ": " +
             std::strerror(errno);
    temporary_.clear();
    return false;
  }
  // The owner only where the system lets us (a refusal leaves the file the
  // user's own, which is what it was unless root writes it); the mode after
  // it, as a change of owner clears the set-id bits.
  if (replacing && ::fchown(fd_, old_file.st_uid, old_file.st_gid) != 0) errno = 0;
  if (::fchmod(fd_, mode) != 0) {
    reason = std::strerror(errno);
    Abandon();
    return false;
  }
  return true;
}

bool ReplacementFile::Commit(std::string& reason) {
  if (fd_ < 0) {
    reason = "not open";
    return false;
  }
  int error = 0;
  // The contents must reach the disk before the rename, or a crash could leave the target's name
  // on incomplete data. The first error is the one reported.
  if (::fsync(fd_) != 0) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  // Cleared even when close failed, so that Abandon does not close a descriptor number that may
  // already be in use again.
  fd_ = -1;
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    reason = std::strerror(error);
    Abandon();
    return false;
  }
  // The temporary name no longer exists, so a later Abandon must find nothing to remove.
  temporary_.clear();
  // Syncing the directory makes the rename itself last through a crash. A failure here is not
  // reported, as the target is already replaced.
  const int directory_fd = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0) {
    ::fsync(directory_fd);
    ::close(directory_fd);
  }
  return true;
}

// Works in any state; a second call does nothing.
void ReplacementFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void RemoveStaleReplacements(const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  const time_t now = ::time(nullptr);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(DirectoryOf(target), error)) {
    if (!IsTemporaryName(entry.path().filename().string(), prefix)) continue;
    struct stat info {};
    // A file changed within the last 60 seconds may belong to a write still going on, so it stays.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || now - info.st_mtime <= 60) {
      continue;
    }
    ::unlink(entry.path().c_str());
  }
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace glw
