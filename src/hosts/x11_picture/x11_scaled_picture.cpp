#include "hosts/x11_picture/x11_scaled_picture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "hosts/picture/frame_conversion.h"
#include "hosts/picture/picture_scaling.h"
#include "hosts/x11_picture/server_requests.h"

namespace glw::hosts::x11_picture {

using picture::FrameParts;
using picture::kFrameHeight;
using picture::kFrameWidth;

namespace {

constexpr int kFramesBetweenWaits = 4;

// Window pixel x of a line of n should show the frame pixel under its
// centre, of the line's `pixels` (x / s at a whole scale s); the server
// samples the frame at step x (x + 1/2) + offset, in 16.16 fixed point. The
// step is only near pixels / n, so the sample drifts along a line: at nine
// times and more, truncated, it drifts into the frame pixel before. The
// step is rounded, the offset centres the drift on the line, and every
// sample is checked to keep clear of its frame pixel's edges (for the
// server's own rounding). False where no such transform exists (scales
// near twenty).
bool ExactSampling(int pixels, int n, int32_t& step, int32_t& offset) {
  constexpr int64_t kOne = 1 << 16;
  constexpr int64_t kClear = 4;
  const int64_t mid = n / 2;
  step = static_cast<int32_t>((2 * kOne * pixels + n) / (2 * int64_t{n}));
  offset = static_cast<int32_t>((2 * mid + 1) * kOne * pixels / (2 * int64_t{n}) -
                                step * (2 * mid + 1) / 2);
  for (int64_t x = 0; x < n; ++x) {
    const int64_t at = step * (2 * x + 1) / 2 + offset;
    const int64_t edge = picture::RowOfLine(static_cast<int>(x), pixels, n) * kOne;
    if (at < edge + kClear || at > edge + kOne - kClear) return false;
  }
  return true;
}

// How many filled rectangles a part may take before copying it costs the
// server less: a rectangle about as much as copying 64 of its pixels
// scaled (measured on Xvfb, where a scaled copy reads and transforms each
// pixel and a fill sets runs of memory).
int MostFills(const picture::PixelRect& part, int scale) {
  return 1 + part.w * part.h * scale * scale / 64;
}

XRectangle Rectangle(int x, int y, int w, int h) {
  return XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                    static_cast<unsigned short>(h)};
}

}  // namespace

bool X11ScaledPicture::Open(void* connection, unsigned long window) {
  Close();
  Display* display = Dpy(connection);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  Bool shared_pixmaps = False;
  if (!LocalServer(display) || !XRenderQueryExtension(display, &event_base, &error_base) ||
      !XRenderQueryVersion(display, &major, &minor) || major * 100 + minor < 6 ||
      !XShmQueryVersion(display, &major, &minor, &shared_pixmaps) || !shared_pixmaps ||
      XShmPixmapFormat(display) != ZPixmap) {
    return false;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  const Visual* visual = attributes.visual;
  // Filled rectangles take the frame's own words as pixel values (with the
  // alpha byte only where the window has one).
  fills_ = (attributes.depth == 24 || attributes.depth == 32) && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  fill_mask_ = attributes.depth == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu;
  XRenderPictFormat* window_format = XRenderFindVisualFormat(display, attributes.visual);
  XRenderPictFormat* frame_format = XRenderFindStandardFormat(display, PictStandardRGB24);
  if (window_format == nullptr || frame_format == nullptr) return false;

  auto* segment = new XShmSegmentInfo{};
  segment_ = segment;
  display_ = display;
  window_ = window;
  const size_t bytes = sizeof(uint32_t) * kFrameWidth * kFrameHeight;
  segment->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->shmid < 0) {
    Close();
    return false;
  }
  segment->shmaddr = static_cast<char*>(shmat(segment->shmid, nullptr, 0));
  // Marked for removal at once (the server may still attach it, on Linux):
  // nothing is left behind however we end, even killed or cut off from the
  // display on the way.
  shmctl(segment->shmid, IPC_RMID, nullptr);
  if (segment->shmaddr == reinterpret_cast<char*>(-1)) {
    segment->shmaddr = nullptr;
    Close();
    return false;
  }
  segment->readOnly = False;  // a pixmap needs a segment the server may write
  bool attached = false, failed = false;
  {
    RequestFailures failures(display);
    attached = XShmAttach(display, segment) == True && !failures.Failed();
    if (attached) {
      pixmap_ = XShmCreatePixmap(display, window_, segment->shmaddr, segment, kFrameWidth,
                                 kFrameHeight, 24);
      source_ = XRenderCreatePicture(display, pixmap_, frame_format, 0, nullptr);
      target_ = XRenderCreatePicture(display, window_, window_format, 0, nullptr);
      XRenderSetPictureFilter(display, source_, FilterNearest, nullptr, 0);
      fill_gc_ = XCreateGC(display, window_, 0, nullptr);
      failed = failures.Failed();
    }
  }
  if (!attached || failed) {
    if (!attached) segment->shmid = -1;  // nothing for the server to let go of
    Close();
    return false;
  }
  pixels_ = reinterpret_cast<uint32_t*>(segment->shmaddr);
  scale_ = 0;
  return true;
}

void X11ScaledPicture::Close() {
  auto* segment = static_cast<XShmSegmentInfo*>(segment_);
  if (display_ != nullptr) {
    Display* display = Dpy(display_);
    if (fill_gc_ != nullptr) XFreeGC(display, static_cast<GC>(fill_gc_));
    if (target_ != 0) XRenderFreePicture(display, target_);
    if (source_ != 0) XRenderFreePicture(display, source_);
    if (pixmap_ != 0) XFreePixmap(display, pixmap_);
    if (segment != nullptr && segment->shmid >= 0 && segment->shmaddr != nullptr) {
      XShmDetach(display, segment);
      XSync(display, False);
    }
  }
  if (segment != nullptr && segment->shmaddr != nullptr) shmdt(segment->shmaddr);
  delete segment;
  segment_ = nullptr;
  display_ = nullptr;
  window_ = pixmap_ = source_ = target_ = 0;
  fill_gc_ = nullptr;
  pixels_ = nullptr;
  scale_ = 0;
  transform_height_ = 0;
  lines_height_ = lines_shown_ = 0;
  unsynced_ = 0;
}

bool X11ScaledPicture::Present(const uint32_t* frame, int height, int shown_height,
                               const FrameParts& changed, bool whole, picture::PixelRect area,
                               int window_w, int window_h) {
  if (!IsOpen()) return false;
  const picture::PictureLayout layout =
      picture::FitPicture(area.w, area.h, kFrameWidth, shown_height);
  const int s = layout.scale;
  if (!ShowsAt(s, height, shown_height)) return false;
  Display* display = Dpy(display_);
  if (s != scale_ || height != transform_height_) {
    XTransform transform{
        {{x_step_, 0, x_offset_}, {0, y_step_, y_offset_}, {0, 0, XDoubleToFixed(1.0)}}};
    XRenderSetPictureTransform(display, source_, &transform);
    scale_ = s;
    transform_height_ = height;
  }
  const picture::PixelRect everything{0, 0, kFrameWidth, height};
  const picture::PixelRect* rects = whole ? &everything : changed.rects.data();
  const int count = whole ? 1 : changed.count;
  // A frame converted straight into the pixmap's memory (Pixels) needs no copy.
  for (int i = 0; i < count && frame != pixels_; ++i) {
    const picture::PixelRect& r = rects[i];
    for (int y = r.y; y < r.y + r.h; ++y) {
      const size_t at = static_cast<size_t>(y) * kFrameWidth + r.x;
      std::memcpy(pixels_ + at, frame + at, sizeof(uint32_t) * r.w);
    }
  }
  const int x0 = area.x + layout.target.x, y0 = area.y + layout.target.y;
  const int lines = layout.target.h;
  if (height != lines_height_ || lines != lines_shown_) {
    first_lines_.resize(static_cast<size_t>(height) + 1);
    for (int row = 0; row <= height; ++row) {
      first_lines_[static_cast<size_t>(row)] = picture::FirstLineOfRow(row, height, lines);
    }
    lines_height_ = height;
    lines_shown_ = lines;
  }
  const auto shown = [&](const picture::PixelRect& r) {
    const int top = first_lines_[static_cast<size_t>(r.y)];
    return Rectangle(x0 + r.x * s, y0 + top, r.w * s,
                     first_lines_[static_cast<size_t>(r.y + r.h)] - top);
  };
  // Parts of a few colours are filled where that is done (FillsAt): a
  // scaled copy costs the server more for each pixel it writes. The other
  // parts are copied.
  const bool may_fill = FillsAt(s) && !whole;
  std::array<XRectangle, picture::kMostFrameParts> clip;
  int copied = 0;
  solid_.Clear();
  for (int i = 0; i < count; ++i) {
    const picture::PixelRect& r = rects[i];
    if (!may_fill || !solid_.Add(frame, kFrameWidth, r, MostFills(r, s))) {
      clip[static_cast<size_t>(copied++)] = shown(r);
    }
  }
  GC gc = static_cast<GC>(fill_gc_);
  for (int c = 0; c < solid_.ColorCount(); ++c) {
    XSetForeground(display, gc, solid_.Color(c) & fill_mask_);
    const std::vector<picture::PixelRect>& of_color = solid_.RectsOf(c);
    std::array<XRectangle, 512> filled;
    for (size_t from = 0; from < of_color.size(); from += filled.size()) {
      const size_t n = std::min(filled.size(), of_color.size() - from);
      for (size_t i = 0; i < n; ++i) filled[i] = shown(of_color[from + i]);
      XFillRectangles(display, window_, gc, filled.data(), static_cast<int>(n));
    }
  }
  if (copied > 0) {
    XRenderSetPictureClipRectangles(display, target_, 0, 0, clip.data(), copied);
    XRenderComposite(display, PictOpSrc, source_, None, target_, 0, 0, 0, 0, x0, y0,
                     layout.target.w, layout.target.h);
  }
  if (whole) {
    // Black around the picture: above, below, left and right of it.
    const int x1 = x0 + layout.target.w, y1 = y0 + layout.target.h;
    const std::array<std::array<int, 4>, 4> around{{{0, 0, window_w, y0},
                                                    {0, y1, window_w, window_h - y1},
                                                    {0, y0, x0, layout.target.h},
                                                    {x1, y0, window_w - x1, layout.target.h}}};
    XRenderPictureAttributes no_clip{};
    no_clip.clip_mask = None;
    XRenderChangePicture(display, target_, CPClipMask, &no_clip);
    const XRenderColor black{0, 0, 0, 0xFFFF};
    for (const auto& [x, y, w, h] : around) {
      if (w > 0 && h > 0) XRenderFillRectangle(display, PictOpSrc, target_, &black, x, y, w, h);
    }
  }
  // The server may still be reading these pixels while the next frame
  // writes its own parts (only those, and only just before it sends their
  // composite, whether copied here or converted straight into them): what
  // it then shows early is that frame's, which its own composite shows a
  // moment later anyway. Waiting for the server every fourth frame keeps
  // it at most three behind (what comes next, a pop-down, waits for no
  // more), at a quarter of the round trips: each wakes both processes.
  if (whole || ++unsynced_ >= kFramesBetweenWaits) {
    XSync(display, False);
    unsynced_ = 0;
  } else {
    XFlush(display);
  }
  return true;
}

bool X11ScaledPicture::ShowsAt(int scale, int height, int shown_height) {
  if (scale < 1) return false;
  if (scale != checked_scale_ || height != checked_height_ || shown_height != checked_shown_) {
    checked_scale_ = scale;
    checked_height_ = height;
    checked_shown_ = shown_height;
    exact_ = ExactSampling(kFrameWidth, kFrameWidth * scale, x_step_, x_offset_) &&
             ExactSampling(height, shown_height * scale, y_step_, y_offset_);
  }
  return exact_;
}

}  // namespace glw::hosts::x11_picture
