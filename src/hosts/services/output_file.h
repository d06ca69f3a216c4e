// The files a run writes on request: the recording (--record), the
// snapshot (--snapshot) and the dumps (--dump-cells, --dump-pixels). Each
// goes to a new file next to the one named and is renamed into place when
// complete (common/user_files.h): the old file stays until then, and a
// reader never sees half a picture. A name is refused, with one line:
// - when it is reached through another user's link in a directory others
//   may write, as the settings file is;
// - when it is the settings file, or any file of its name;
// - when the file there is write-protected, or holds something other than
//   what would replace it (a GIF for the recording, a PNG for the snapshot;
//   an empty file holds nothing) and --force is not given;
// - when it is a directory, a socket or a block device.
// A FIFO or a character device (a pipe, /dev/null) cannot be replaced and
// is written in place, except by the recording, which must go back in its
// file to mend the GIF's header as the screen grows.
#pragma once

#include <string>
#include <string_view>

#include "common/user_files.h"

namespace glw::hosts {

struct OutputKind {
  std::string_view signature;  // how a replaceable file starts; empty: any file
  const char* name;            // what the file is, for the message
  bool goes_back;              // written out of order: needs a file it can seek in
};
inline constexpr OutputKind kGifOutput{"GIF8", "a GIF", true};
inline constexpr OutputKind kPngOutput{"\x89PNG\r\n\x1a\n", "a PNG", false};
inline constexpr OutputKind kDumpOutput{"", "a dump", false};

// No output replaces this file (the settings file) or another of its name.
void KeepFromOutputs(const std::string& path);

// The checks alone, for a file written only at the end of the run: false
// with the message ("cannot write PATH: why").
bool CheckOutputName(const std::string& path, const OutputKind& kind, bool force,
                     std::string& error);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks the name and makes the new file; false with the message.
  bool Open(const std::string& path, const OutputKind& kind, bool force, std::string& error);
  int Descriptor() const;
  // Puts the complete file in place; false with the message.
  bool Commit(std::string& error);
  // The old file stays as it was; nothing new is left.
  void Abandon();

 private:
  std::string path_;
  ReplacementFile replacement_;
  int in_place_ = -1;  // a FIFO or device, written directly
};

// Open, write the bytes, commit: false with the message.
bool WriteOutput(const std::string& path, const OutputKind& kind, bool force,
                 std::string_view bytes, std::string& error);

}  // namespace glw::hosts
