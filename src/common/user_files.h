// Files the program writes for its user: the settings file, and the
// recordings, pictures and dumps asked for on the command line. Each is
// reached only through links the user can trust, is never replaced when the
// user protected it, and is replaced whole: the new contents go to a new
// file next to the old one, which is renamed over it when complete, so
// that a reader never sees half of it and a failure leaves the old one.
#pragma once

#include <string>

namespace glw {

// Follows the path's chain of symbolic links to the file it names (which
// need not exist yet). In a directory that others may write (the group or
// everyone, sticky or not) anyone could have planted a link to make us
// replace or delete a file of ours elsewhere: a link there is followed only
// when this user or root owns it. False with the reason otherwise.
bool FollowTrustedLinks(const std::string& path, std::string& target, std::string& reason);

// Why the user may not replace the existing file (an errno value), or 0.
// The system's write permission decides, and for root the file's write
// bits too: a file that nobody may write (chmod a-w) stays as it is.
int ReplaceRefusal(const std::string& path);

// A new file for the target, made in the target's own directory (so that
// the rename stays on one file system) under the hidden name
// ".NAME.tmp-XXXXXX", and renamed over the target by Commit.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile() { Abandon(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Makes the new file, with the old file's mode (and its owner, where the
  // system allows it) or the mode a new file gets. False with the reason.
  bool Create(const std::string& target, std::string& reason);
  int Descriptor() const { return fd_; }
  // Flushes the new file to the disk and renames it over the target, then
  // flushes the directory. False with the reason; the new file is gone then.
  bool Commit(std::string& reason);
  // Removes the new file; the target stays as it was.
  void Abandon();

 private:
  std::string target_, temporary_;
  int fd_ = -1;
};

// A replacement cut short (the process killed before its rename) leaves its
// new file behind: those of the target that are older than a minute (a
// recent one may be another copy's, saving right now), of this user, plain
// files, are removed.
void RemoveStaleReplacements(const std::string& target);

// Writes all the bytes, going on after interruptions; false with errno set.
bool WriteAll(int fd, const void* data, size_t size);

}  // namespace glw
