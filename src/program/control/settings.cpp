// Loading and saving the settings record. Saving never writes over the old
// file in place: the record goes to a new file in the same directory, is
// flushed to the disk, and is renamed over GLWSETUP.BIN, so that a crash or
// a full disk leaves either the old record or the new one. What the user
// set up is respected: a symbolic link is followed (the rename happens next
// to its target) unless a stranger may have planted it, a file the user may
// not write is an error, and the new file keeps the old one's mode.
#include "program/control/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/text.h"
#include "common/user_files.h"
#include "machine/host.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"

namespace glw {

SettingsPlace g_settings_place;

std::string SettingsFilePath() {
  if (g_settings_place.directory.empty()) return kSettingsFileName;
  return g_settings_place.directory + "/" + kSettingsFileName;
}

namespace {

[[noreturn]] void FileFailure(const char* action, const std::string& reason) {
  machine::FatalError(std::string("cannot ") + action + " " + ShortForMessage(SettingsFilePath()) +
                      ": " + reason);
}
[[noreturn]] void FileFailure(const char* action, int error) {
  FileFailure(action, std::strerror(error));
}

// Where the record really lives: the settings file itself, or the file that
// its chain of symbolic links ends at (which need not exist yet). A user
// who links the file elsewhere keeps the link: loading, deleting and saving
// all act on the target, and the save's rename happens next to it.
std::string SettingsTarget() {
  std::string target, reason;
  if (!FollowTrustedLinks(SettingsFilePath(), target, reason)) FileFailure("open", reason);
  return target;
}

// Reads a valid record into bytes; false when the file is absent or not
// exactly one record long (present tells the two apart, size gives the
// length found).
bool ReadSettingsFile(const std::string& path, SettingsBytes& bytes, bool& present, off_t& size) {
  // A FIFO, socket, device or directory under the name is refused before it
  // is opened for reading (a FIFO would block, a device may act on being
  // opened) and is never deleted; the open does not block either, in case
  // the name changes in between.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    FileFailure("read", "not a regular file");
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  present = fd >= 0;
  if (fd < 0 && errno != ENOENT) FileFailure("open", errno);
  if (fd < 0) return false;
  bool valid = false;
  if (::fstat(fd, &info) != 0) FileFailure("read", errno);
  if (!S_ISREG(info.st_mode)) FileFailure("read", "not a regular file");
  size = info.st_size;
  if (info.st_size == static_cast<off_t>(kSettingsRecordSize)) {
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FileFailure("read", errno);
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    valid = got == bytes.size();
  }
  ::close(fd);
  return valid;
}

// A file of the wrong size is deleted only when it is the program's own
// to delete: the user's plain file, which the user may write. Behind a
// link, protected or someone else's, it is a file the user keeps for other
// reasons (or a stranger's bait); empty when it is ours.
std::string WhyNotOursToDelete(const std::string& target) {
  struct stat named {
  }, info{};
  if (::lstat(SettingsFilePath().c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
    return "a symbolic link";
  }
  if (::stat(target.c_str(), &info) == 0 && info.st_uid != ::geteuid()) {
    return "another user's file";
  }
  if (ReplaceRefusal(target) != 0) return "a write-protected file";
  return "";
}

void AdjustLoadedRecord(const SettingsBytes& bytes) {
  g_settings = DecodeSettings(bytes);
  if (!g_shared.ColorDisplay) {
    g_settings.MenuForeground = 7;
    g_settings.MenuBackground = 0;
    g_settings.Foreground = 7;
    g_settings.Background = 0;
  }
  g_settings.Background = 0;
  g_kept_settings = KeptSettings{};
  if (g_settings.PatternNumber > 5 && !g_shared.VgaGraphics) {
    g_kept_settings.PatternNumber = g_settings.PatternNumber;
    g_settings.PatternNumber = 1;
  }
  ChooseColors(0, g_settings.Foreground, g_settings.Background);
}

// The record as the file is to hold it.
SettingsRecord RecordToStore() {
  SettingsRecord record = g_settings;
  if (g_kept_settings.PatternNumber != 0) record.PatternNumber = g_kept_settings.PatternNumber;
  return record;
}

// A named directory (the user's configuration folder) may not exist yet.
void MakeSettingsDirectory() {
  if (g_settings_place.directory.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(g_settings_place.directory, error);
  if (error && !std::filesystem::is_directory(g_settings_place.directory)) {
    FileFailure("write", "cannot create the directory " + g_settings_place.directory + ": " +
                             std::strerror(error.value()));
  }
}

}  // namespace

SettingsLoad LoadSettings() {
  g_kept_settings = KeptSettings{};
  const std::string target = SettingsTarget();
  RemoveStaleReplacements(target);
  SettingsBytes bytes{};
  bool present = false;
  off_t size = 0;
  const bool valid = ReadSettingsFile(target, bytes, present, size);
  if (present && !valid) {
    const std::string why_not = WhyNotOursToDelete(target);
    if (!why_not.empty()) {
      FileFailure("use", "not a settings record (" + std::to_string(size) +
                             (size == 1 ? " byte" : " bytes") + ", not " +
                             std::to_string(kSettingsRecordSize) + "), and " + why_not +
                             " is left as it is");
    }
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) FileFailure("delete", errno);
  }
  if (!valid) {
    DefaultSettings();
    return SettingsLoad::kFormNeeded;
  }
  AdjustLoadedRecord(bytes);
  const bool form = g_shared.SetupMode || g_settings.TsrTimeout == 0;
  return form ? SettingsLoad::kFormNeeded : SettingsLoad::kReady;
}

void LoadSettingsQuietly() {
  SettingsBytes bytes{};
  bool present = false;
  off_t size = 0;
  if (ReadSettingsFile(SettingsTarget(), bytes, present, size)) {
    AdjustLoadedRecord(bytes);
  } else {
    DefaultSettings();
    ChooseColors(0, g_settings.Foreground, g_settings.Background);
  }
}

void SaveSettings() {
  if (g_settings_place.read_only) return;
  MakeSettingsDirectory();
  const SettingsBytes bytes = EncodeSettings(RecordToStore());
  const std::string target = SettingsTarget();
  // The replace would ignore the old file's own protection, so it is asked
  // first: a file the user may not write stays as it is.
  struct stat old_file {};
  if (::stat(target.c_str(), &old_file) == 0) {
    if (!S_ISREG(old_file.st_mode)) FileFailure("write", "not a regular file");
    if (const int refusal = ReplaceRefusal(target)) FileFailure("write", refusal);
  }
  ReplacementFile file;
  std::string reason;
  if (!file.Create(target, reason)) FileFailure("write", reason);
  if (!WriteAll(file.Descriptor(), bytes.data(), bytes.size())) {
    const int error = errno;
    file.Abandon();
    FileFailure("write", error);
  }
  if (!file.Commit(reason)) FileFailure("write", reason);
}

}  // namespace glw
