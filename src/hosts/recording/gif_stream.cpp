#include "hosts/recording/gif_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace glw::hosts::recording {
namespace {

constexpr uint32_t kUndrawn = 0xFF000000;  // no packed RGB has this
constexpr int kWidth = machine::kGraphicsWidth;

uint32_t Packed(machine::Rgb c) {
  return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

std::vector<uint32_t> PackedColors(const picture::IndexedPicture& picture) {
  std::vector<uint32_t> colors;
  for (uint32_t value : picture.palette) colors.push_back(Packed(machine::PaletteRgb(value)));
  return colors;
}

struct ColorMap {
  explicit ColorMap(const std::vector<uint32_t>& colors) {
    GifColorType entries[16];
    for (size_t i = 0; i < 16; ++i) {
      entries[i] = {static_cast<GifByteType>(colors[i] >> 16),
                    static_cast<GifByteType>(colors[i] >> 8), static_cast<GifByteType>(colors[i])};
    }
    map = GifMakeMapObject(16, entries);
  }
  ~ColorMap() { GifFreeMapObject(map); }
  ColorMapObject* map;
};

struct Rect {
  int left = kWidth, top = 0, right = -1, bottom = -1;  // inclusive
  bool Empty() const { return right < 0; }
};

}  // namespace

// A stream that was not closed is no complete recording.
GifStream::~GifStream() {
  Discard();
}

bool GifStream::Failed(const std::string& what, std::string& error) {
  error = "cannot write " + path_ + ": " + what;
  return false;
}

bool GifStream::Open(const std::string& path, bool force, std::string& error) {
  path_ = path;
  if (!file_.Open(path, kGifOutput, force, error)) return false;
  fd_ = file_.Descriptor();
  return true;
}

void GifStream::Discard() {
  if (fd_ < 0) return;
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
  }
  file_.Abandon();
  fd_ = -1;
}

int GifStream::Output(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* self = static_cast<GifStream*>(gif->UserData);
  self->pending_.insert(self->pending_.end(), bytes, bytes + length);
  return length;
}

// The header, the logical screen with the first picture's colours, and the
// extension that makes viewers loop the animation.
bool GifStream::Start(const picture::IndexedPicture& picture, std::string& error) {
  int status = 0;
  gif_ = EGifOpen(this, Output, &status);
  if (gif_ == nullptr) return Failed(GifErrorString(status), error);
  EGifSetGifVersion(gif_, true);
  global_colors_ = PackedColors(picture);
  height_ = picture.height;
  canvas_.assign(static_cast<size_t>(kWidth) * height_, kUndrawn);
  ColorMap global(global_colors_);
  static const GifByteType kLoopForever[3] = {1, 0, 0};
  if (EGifPutScreenDesc(gif_, kWidth, height_, 8, 0, global.map) == GIF_ERROR ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return Failed(GifErrorString(gif_->Error), error);
  }
  return true;
}

bool GifStream::Add(const picture::IndexedPicture& picture, int delay_centis, std::string& error) {
  if (fd_ < 0) return Failed("not open", error);
  if (gif_ == nullptr && !Start(picture, error)) return false;
  if (picture.height > height_) {
    // A taller screen: the canvas grows (the header is mended on commit).
    canvas_.resize(static_cast<size_t>(kWidth) * picture.height, kUndrawn);
    height_ = picture.height;
  }
  return PutFrame(picture, delay_centis, error) && Commit(error);
}

bool GifStream::PutFrame(const picture::IndexedPicture& picture, int delay_centis,
                         std::string& error) {
  const std::vector<uint32_t> colors = PackedColors(picture);
  auto index_at = [&](int x, int y) -> uint8_t {
    return y < picture.height ? picture.indices[static_cast<size_t>(y) * kWidth + x] : 0;
  };
  // The canvas shows the last picture: with the same colours and size, a row
  // whose indices are the same is unchanged.
  const bool same_colors = colors == last_colors_ && picture.height == last_height_;
  Rect changed;
  for (int y = 0; y < height_; ++y) {
    if (same_colors && y < picture.height &&
        std::memcmp(&picture.indices[static_cast<size_t>(y) * kWidth],
                    &last_indices_[static_cast<size_t>(y) * kWidth], kWidth) == 0) {
      continue;
    }
    const uint32_t* shown = &canvas_[static_cast<size_t>(y) * kWidth];
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x) {
      if (colors[index_at(x, y)] != shown[x]) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    if (changed.Empty()) changed.top = y;
    changed.bottom = y;
    changed.left = std::min(changed.left, first);
    changed.right = std::max(changed.right, last);
  }
  // Nothing changed: one pixel as it is keeps the frame's place in time.
  if (changed.Empty()) changed = Rect{0, 0, 0, 0};

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = std::clamp(delay_centis, 0, 65535);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t extension_length = EGifGCBToExtension(&control, extension);
  const int width = changed.right - changed.left + 1, height = changed.bottom - changed.top + 1;
  ColorMap local(colors);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_length),
                       extension) == GIF_ERROR ||
      EGifPutImageDesc(gif_, changed.left, changed.top, width, height, false,
                       colors == global_colors_ ? nullptr : local.map) == GIF_ERROR) {
    return Failed(GifErrorString(gif_->Error), error);
  }
  line_.resize(static_cast<size_t>(width));
  for (int y = changed.top; y <= changed.bottom; ++y) {
    uint32_t* shown = &canvas_[static_cast<size_t>(y) * kWidth];
    for (int x = changed.left; x <= changed.right; ++x) {
      const uint8_t index = index_at(x, y);
      line_[static_cast<size_t>(x - changed.left)] = index;
      shown[x] = colors[index];
    }
    if (EGifPutLine(gif_, line_.data(), width) == GIF_ERROR) {
      return Failed(GifErrorString(gif_->Error), error);
    }
  }
  last_indices_ = picture.indices;
  last_colors_ = colors;
  last_height_ = picture.height;
  return true;
}

// Writes what giflib produced since the last frame, and a trailer after it,
// so that the file is a complete GIF at every moment: everything but the
// first byte goes in after the old trailer, and only then does that byte
// replace it. A write cut short (a full disk, the process killed) leaves the
// old trailer ending the file; what lies beyond it is cut off if it can be.
bool GifStream::Commit(std::string& error) {
  pending_.push_back(';');
  auto write_all = [&](const uint8_t* bytes, size_t length, int64_t at) {
    size_t done = 0;
    while (done < length) {
      ssize_t n = ::pwrite(fd_, bytes + done, length - done,
                           static_cast<off_t>(at + static_cast<int64_t>(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  };
  const int64_t trailer_end = offset_ == 0 ? 0 : offset_ + 1;  // the first frame has none
  if (!write_all(pending_.data() + 1, pending_.size() - 1, offset_ + 1)) {
    const int write_error = errno;
    [[maybe_unused]] int ignored = ::ftruncate(fd_, static_cast<off_t>(trailer_end));
    return Failed(std::strerror(write_error), error);
  }
  // The logical screen's height, bytes 8 and 9 of the file, before the
  // frame that needs it shows.
  if (height_ != committed_height_) {
    const uint8_t height[2] = {static_cast<uint8_t>(height_), static_cast<uint8_t>(height_ >> 8)};
    if (!write_all(height, 2, 8)) return Failed(std::strerror(errno), error);
    committed_height_ = height_;
  }
  if (!write_all(pending_.data(), 1, offset_)) return Failed(std::strerror(errno), error);
  offset_ += static_cast<int64_t>(pending_.size()) - 1;
  pending_.clear();
  return true;
}

bool GifStream::Close(std::string& error) {
  if (fd_ < 0) return true;
  bool ok = true;
  if (gif_ != nullptr) {
    int status = 0;
    // The trailer giflib writes is already on disk.
    if (EGifCloseFile(gif_, &status) == GIF_ERROR) ok = Failed(GifErrorString(status), error);
    gif_ = nullptr;
    pending_.clear();
  }
  fd_ = -1;
  if (!ok) {
    file_.Abandon();
    return false;
  }
  return file_.Commit(error);
}

}  // namespace glw::hosts::recording
