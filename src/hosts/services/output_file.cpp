/*
 * Decides whether an output name may be written, and how. Examine follows links, applies the
 * refusals and picks between replacing the file and writing in place; CheckOutputName stops there,
 * while OutputFile::Open acts on the choice. After Open the caller writes to Descriptor() and
 * calls Commit; an OutputFile destroyed before that abandons its new file. The path given to
 * KeepFromOutputs is shared by all these checks, so it must be set before them.
 */
#include "hosts/services/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/text.h"

namespace glw::hosts {
namespace {

// Empty means that no file is protected.
std::string g_kept_path;  // KeepFromOutputs

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Device and inode together identify a file, so hard links to it match too; false when either path
// cannot be examined.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Three tests, since each catches what the others miss: the bare name in any directory, the same
// file under another name, and the same resolved path even when no file exists there yet.
bool IsKept(const std::string& target) {
  if (g_kept_path.empty()) return false;
  std::string kept_target = g_kept_path, reason;
  if (!FollowTrustedLinks(g_kept_path, kept_target, reason)) kept_target = g_kept_path;
  std::error_code ignored;
  return FileName(target) == FileName(g_kept_path) || SameFile(target, kept_target) ||
         std::filesystem::weakly_canonical(target, ignored) ==
             std::filesystem::weakly_canonical(kept_target, ignored);
}

// Whether the regular file is empty or starts with the signature.
bool HoldsKind(const std::string& path, const OutputKind& kind, int& error) {
  // A kind without a signature accepts any content, and the file is not even opened.
  if (kind.signature.empty()) return true;
  // O_NONBLOCK keeps the open from waiting for a writer should the path be a FIFO by now.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  std::string start(kind.signature.size(), '\0');
  const ssize_t got = ::read(fd, start.data(), start.size());
  // errno is saved before close can change it; 0 tells the caller that the content, not the
  // reading, was the reason for a refusal.
  error = got < 0 ? errno : 0;
  ::close(fd);
  return got == 0 || (got == static_cast<ssize_t>(start.size()) && start == kind.signature);
}

enum class Target { kRefused, kReplace, kInPlace };

// What to do with the name: the message is "cannot write PATH: why".
Target Examine(const std::string& path, const OutputKind& kind, bool force, std::string& target,
               std::string& error) {
  auto refuse = [&](const std::string& why) {
    error = "cannot write " + ShortForMessage(path) + ": " + why;
    return Target::kRefused;
  };
  std::string reason;
  if (!FollowTrustedLinks(path, target, reason)) return refuse(reason);
  if (IsKept(target)) return refuse("that is the settings file's name");
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return Target::kReplace;  // a new file
  if (S_ISDIR(info.st_mode)) return refuse("a directory");
  if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
    const char* what = S_ISFIFO(info.st_mode) ? "a FIFO" : "a device";
    // Only the FIFO is refused here; whether a device can seek is found out in Open, once it has a
    // descriptor.
    if (kind.goes_back && S_ISFIFO(info.st_mode)) {
      return refuse(std::string(what) + ", and " + kind.name +
                    " is mended as it grows: it needs a regular file");
    }
    return Target::kInPlace;
  }
  if (!S_ISREG(info.st_mode)) return refuse("not a regular file");
  if (const int refusal = ReplaceRefusal(target)) return refuse(std::strerror(refusal));
  int read_error = 0;
  // --force skips only this look at the content; the refusals above still hold.
  if (!force && !HoldsKind(target, kind, read_error)) {
    if (read_error != 0) return refuse(std::strerror(read_error));
    return refuse(std::string("the file there is not ") + kind.name + " (--force replaces it)");
  }
  return Target::kReplace;
}

}  // namespace

void KeepFromOutputs(const std::string& path) {
  g_kept_path = path;
}

bool CheckOutputName(const std::string& path, const OutputKind& kind, bool force,
                     std::string& error) {
  std::string target;
  return Examine(path, kind, force, target, error) != Target::kRefused;
}

bool OutputFile::Open(const std::string& path, const OutputKind& kind, bool force,
                      std::string& error) {
  // An object used again first lets go of its earlier output.
  Abandon();
  path_ = path;
  std::string target, reason;
  switch (Examine(path, kind, force, target, error)) {
    case Target::kRefused:
      return false;
    case Target::kInPlace:
      in_place_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
      if (in_place_ < 0) {
        error = "cannot write " + ShortForMessage(path) + ": " + std::strerror(errno);
        return false;
      }
      // Moving by 0 changes nothing but fails on a device that cannot seek.
      if (kind.goes_back && ::lseek(in_place_, 0, SEEK_CUR) < 0) {
        error = "cannot write " + ShortForMessage(path) + ": a device, and " + kind.name +
                " is mended as it grows: it needs a file it can go back in";
        Abandon();
        return false;
      }
      return true;
    case Target::kReplace:
      if (!replacement_.Create(target, reason)) {
        error = "cannot write " + ShortForMessage(path) + ": " + reason;
        return false;
      }
      return true;
  }
  return false;
}

int OutputFile::Descriptor() const {
  return in_place_ >= 0 ? in_place_ : replacement_.Descriptor();
}

bool OutputFile::Commit(std::string& error) {
  std::string reason;
  if (in_place_ >= 0) {
    const bool closed = ::close(in_place_) == 0;
    // The descriptor is forgotten even when close fails, so that Abandon does not close it a
    // second time.
    in_place_ = -1;
    if (closed) return true;
    reason = std::strerror(errno);
  } else if (replacement_.Commit(reason)) {
    return true;
  }
  error = "cannot write " + ShortForMessage(path_) + ": " + reason;
  return false;
}

void OutputFile::Abandon() {
  if (in_place_ >= 0) ::close(in_place_);
  in_place_ = -1;
  replacement_.Abandon();
}

bool WriteOutput(const std::string& path, const OutputKind& kind, bool force,
                 std::string_view bytes, std::string& error) {
  OutputFile file;
  if (!file.Open(path, kind, force, error)) return false;
  if (!WriteAll(file.Descriptor(), bytes.data(), bytes.size())) {
    error = "cannot write " + ShortForMessage(path) + ": " + std::strerror(errno);
    // The destructor abandons the incomplete replacement, so the old file stays.
    return false;
  }
  return file.Commit(error);
}

}  // namespace glw::hosts
