// An animated GIF written one frame at a time with giflib. A frame holds only
// the rectangle whose colours changed since the frame before (disposal:
// keep), indexed in the picture's 16 colours: the first frame's palette is
// the global colour table, a frame with other colours has a local one. The
// frames go to a new file next to the one named, which takes its place when
// the stream closes (hosts/services/output_file.h); until then the old file
// stays. The new file ends with the GIF trailer after every frame, so
// whatever stops the process, what it holds is a complete GIF.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/picture/indexed_picture.h"
#include "hosts/services/output_file.h"

namespace glw::hosts::recording {

class GifStream {
 public:
  GifStream() = default;
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;
  ~GifStream();

  // Makes the new file; false with a message naming the path. An existing
  // file that is not a GIF is refused unless forced.
  bool Open(const std::string& path, bool force, std::string& error);
  // Adds a frame of the picture, shown for the centiseconds. The canvas is as
  // tall as the tallest picture so far; rows below a shorter one show its
  // colour 0.
  bool Add(const picture::IndexedPicture& picture, int delay_centis, std::string& error);
  // Writes the trailer, closes the file and puts it in the named one's place.
  bool Close(std::string& error);
  // Closes the file and removes it: the named one stays as it was (a run
  // that never started, a recording that failed).
  void Discard();

  // What the frames so far cost, for the benchmark.
  int64_t BytesWritten() const { return offset_; }

 private:
  static int Output(GifFileType* gif, const GifByteType* bytes, int length);
  bool Start(const picture::IndexedPicture& picture, std::string& error);
  bool PutFrame(const picture::IndexedPicture& picture, int delay_centis, std::string& error);
  bool Commit(std::string& error);
  bool Failed(const std::string& what, std::string& error);

  std::string path_;
  OutputFile file_;
  int fd_ = -1;
  GifFileType* gif_ = nullptr;
  int64_t offset_ = 0;            // where the trailer of the frames so far stands
  std::vector<uint8_t> pending_;  // giflib's output since the last commit
  int height_ = 0;                // the canvas
  int committed_height_ = 0;      // the height the file's header gives
  std::vector<uint32_t> canvas_;  // the packed RGB each pixel shows; kUndrawn at first
  std::vector<uint32_t> global_colors_;
  std::vector<uint8_t> last_indices_;  // the picture the canvas shows
  std::vector<uint32_t> last_colors_;
  int last_height_ = 0;
  std::vector<uint8_t> line_;
};

}  // namespace glw::hosts::recording
