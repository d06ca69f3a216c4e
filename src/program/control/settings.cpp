// Loading and saving the settings record. Saving never writes over the old
// file in place: the record goes to a new file in the same directory, is
// flushed to the disk, and is renamed over GLWSETUP.BIN, so that a crash or
// a full disk leaves either the old record or the new one. What the user
// set up is respected: a symbolic link is followed (the rename happens next
// to its target), a file the user may not write is an error, and the new
// file keeps the old one's mode.
#include "program/control/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "machine/backend.h"
#include "program/control/options_menu.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"

namespace glw {

SettingsRecord g_settings;
SettingsPlace g_settings_place;

namespace {

std::string SettingsPath() {
  if (g_settings_place.directory.empty()) return kSettingsFileName;
  return g_settings_place.directory + "/" + kSettingsFileName;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

[[noreturn]] void FileFailure(const char* action, const std::string& reason);

// In a directory that everyone may write in and only owners may delete
// from (sticky, like /tmp) anyone can plant a link; following a stranger's
// link would let them have us delete or replace any file of ours. As the
// kernel's protected_symlinks has it, a link there is followed only when
// this user or the directory's owner made it.
void RefuseStrangersLink(const std::filesystem::path& link) {
  struct stat link_info {
  }, directory_info{};
  if (::lstat(link.c_str(), &link_info) != 0 ||
      ::stat(DirectoryOf(link).c_str(), &directory_info) != 0) {
    return;  // nothing there to follow: the open reports it
  }
  const bool shared =
      (directory_info.st_mode & S_ISVTX) != 0 && (directory_info.st_mode & S_IWOTH) != 0;
  if (shared && link_info.st_uid != ::geteuid() && link_info.st_uid != directory_info.st_uid) {
    FileFailure("open", "another user's link in a shared directory");
  }
}

// Where the record really lives: the settings file itself, or the file that
// its chain of symbolic links ends at (which need not exist yet). A user
// who links the file elsewhere keeps the link: loading, deleting and saving
// all act on the target, and the save's rename happens next to it.
std::filesystem::path SettingsTarget() {
  std::filesystem::path path = SettingsPath();
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    RefuseStrangersLink(path);
    std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error) return path;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;  // a loop of links: the open reports it
}

// The fields in record order, for encoding and decoding.
template <typename Record, typename Visit>
void ForEachField(Record& r, Visit visit) {
  for (auto* field : {&r.PatternNumber, &r.CharacterIndex, &r.GreetingIndex, &r.LedgeShape,
                      &r.LedgeSize, &r.LedgeFilled, &r.LineColor, &r.SpareWord, &r.TaleFade,
                      &r.Slowdown, &r.SlowdownStep, &r.ColorRange, &r.Foreground, &r.Background,
                      &r.MenuForeground, &r.MenuBackground, &r.ResidentMode, &r.TsrTimeout}) {
    visit(*field);
  }
}

[[noreturn]] void FileFailure(const char* action, const std::string& reason) {
  platform::FatalError(std::string("cannot ") + action + " " + SettingsPath() + ": " + reason);
}
[[noreturn]] void FileFailure(const char* action, int error) {
  FileFailure(action, std::strerror(error));
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// A save writes the new record to a file of this name (the X's made unique
// by mkstemp), hidden and marked so that no user picks it for a file of
// their own.
constexpr const char* kTemporaryPrefix = ".GLWSETUP.BIN.tmp-";
constexpr size_t kTemporaryUniqueLength = 6;

bool IsTemporaryName(const std::string& name) {
  const std::string_view prefix = kTemporaryPrefix;
  if (name.size() != prefix.size() + kTemporaryUniqueLength || !name.starts_with(prefix)) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A save cut short (the process killed between writing the new record and
// renaming it) leaves its temporary file behind. Old ones are removed at the
// next start; a recent one may belong to another copy saving right now.
// Only what a save of ours can have left is touched: a regular file (not a
// link, not a directory) of exactly the temporary name, owned by this user.
void RemoveStaleTemporaryFiles(const std::filesystem::path& directory) {
  std::error_code error;
  const time_t now = ::time(nullptr);
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (!IsTemporaryName(entry.path().filename().string())) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || now - info.st_mtime <= 60) {
      continue;
    }
    ::unlink(entry.path().c_str());
  }
}

}  // namespace

SettingsBytes EncodeSettings(const SettingsRecord& record) {
  SettingsBytes bytes{};
  size_t at = 0;
  ForEachField(record, [&](const int16_t& v) {
    uint16_t u = static_cast<uint16_t>(v);
    bytes[at++] = static_cast<uint8_t>(u & 0xFF);
    bytes[at++] = static_cast<uint8_t>(u >> 8);
  });
  for (uint8_t b : record.ReservedA) bytes[at++] = b;
  for (uint8_t b : record.ReservedB) bytes[at++] = b;
  return bytes;
}

SettingsRecord DecodeSettings(const SettingsBytes& bytes) {
  SettingsRecord record;
  size_t at = 0;
  ForEachField(record, [&](int16_t& v) {
    v = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
    at += 2;
  });
  for (uint8_t& b : record.ReservedA) b = bytes[at++];
  for (uint8_t& b : record.ReservedB) b = bytes[at++];
  return record;
}

void DefaultSettings() {
  g_settings = SettingsRecord{};
  g_settings.MenuBackground = g_shared.ColorDisplay ? 1 : 0;
}

namespace {

// Reads a valid record into bytes; false when the file is absent or not
// exactly one record long (present tells the two apart).
bool ReadSettingsFile(SettingsBytes& bytes, bool& present) {
  const std::string path = SettingsTarget().string();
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

void AdjustLoadedRecord(const SettingsBytes& bytes) {
  g_settings = DecodeSettings(bytes);
  if (!g_shared.ColorDisplay) {
    g_settings.MenuForeground = 7;
    g_settings.MenuBackground = 0;
    g_settings.Foreground = 7;
    g_settings.Background = 0;
  }
  g_settings.Background = 0;
  if (g_settings.PatternNumber > 5 && !g_shared.VgaGraphics) g_settings.PatternNumber = 1;
  ChooseColors(0, g_settings.Foreground, g_settings.Background);
}

}  // namespace

void LoadSettings() {
  const std::filesystem::path target = SettingsTarget();
  RemoveStaleTemporaryFiles(DirectoryOf(target));
  SettingsBytes bytes{};
  bool present = false;
  bool valid = ReadSettingsFile(bytes, present);
  if (present && !valid && ::unlink(target.c_str()) != 0 && errno != ENOENT) {
    FileFailure("delete", errno);
  }
  if (!valid) {
    DefaultSettings();
    SettingsForm();
    return;
  }
  AdjustLoadedRecord(bytes);
  if (g_shared.SetupMode || g_settings.TsrTimeout == 0) SettingsForm();
}

void LoadSettingsQuietly() {
  SettingsBytes bytes{};
  bool present = false;
  if (ReadSettingsFile(bytes, present)) {
    AdjustLoadedRecord(bytes);
  } else {
    DefaultSettings();
    ChooseColors(0, g_settings.Foreground, g_settings.Background);
  }
}

void SaveSettings() {
  if (g_settings_place.read_only) return;
  if (!g_settings_place.directory.empty()) {
    // A named directory (the user's configuration folder) may not exist yet.
    std::error_code ignored;
    std::filesystem::create_directories(g_settings_place.directory, ignored);
  }
  SettingsBytes bytes = EncodeSettings(g_settings);
  const std::filesystem::path target = SettingsTarget();
  const std::filesystem::path directory = DirectoryOf(target);
  // The replace would ignore the old file's own protection, so it is asked
  // first: a file the user may not write stays as it is.
  struct stat old_file {};
  const bool replacing = ::stat(target.c_str(), &old_file) == 0;
  mode_t mode = 0;
  if (replacing) {
    if (!S_ISREG(old_file.st_mode)) FileFailure("write", "not a regular file");
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      FileFailure("write", errno);
    }
    mode = old_file.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temporary =
      (directory / kTemporaryPrefix).string() + std::string(kTemporaryUniqueLength, 'X');
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    FileFailure("write", "cannot create a file in the directory " +
                             std::filesystem::absolute(directory).lexically_normal().string() +
                             ": " + std::strerror(errno));
  }
  // The new file takes the old one's place with its owner and mode (the
  // owner only where the system lets us; the mode after it, as a change of
  // owner clears the set-id bits).
  if (replacing) (void)::fchown(fd, old_file.st_uid, old_file.st_gid);
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  int error = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    FileFailure("write", error);
  }
  int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0) {
    ::fsync(directory_fd);
    ::close(directory_fd);
  }
}

}  // namespace glw
