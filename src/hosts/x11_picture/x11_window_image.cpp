/*
 * Keeps one 32-bit image the size of the window's picture, lets the caller write pixels into it
 * and puts rectangles of it into the window. Pixels hands out the memory, making the image anew
 * when the size changes; Send queues a rectangle and Flush pushes the queue out. The image lives
 * in shared memory where the server can map it, else in plain memory that Xlib copies into its
 * requests. Both kinds sit behind the same pointer, and a non-null shared_ tells them apart when
 * sending and freeing.
 */
#include "hosts/x11_picture/x11_window_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>

#include "hosts/x11_picture/server_requests.h"

namespace glw::hosts::x11_picture {

struct X11WindowImage::Shared {
  XShmSegmentInfo info{};
};

void X11WindowImage::Open(void* display, unsigned long window) {
  Close();
  display_ = display;
  window_ = window;
  gc_ = XCreateGC(Dpy(display), window, 0, nullptr);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  try_shared_ =
      LocalServer(Dpy(display)) && XShmQueryVersion(Dpy(display), &major, &minor, &pixmaps) == True;
}

// The image goes first, as detaching its segment still needs display_. The connection itself is
// left open.
void X11WindowImage::Close() {
  if (display_ == nullptr) return;
  DropImage();
  if (gc_ != nullptr) XFreeGC(Dpy(display_), static_cast<GC>(gc_));
  gc_ = nullptr;
  display_ = nullptr;
  window_ = 0;
}

// Sets fresh whenever an image had to be made, even if that failed: nothing drawn earlier is in
// it, so the caller must draw it all. An empty area means there is nothing to write to, and the
// next call tries again.
ImageArea X11WindowImage::Pixels(int width, int height, bool& fresh) {
  fresh = false;
  if (display_ == nullptr || width <= 0 || height <= 0) return {};
  if (image_ == nullptr || width != width_ || height != height_) {
    MakeImage(width, height);
    fresh = true;
  }
  auto* image = static_cast<XImage*>(image_);
  if (image == nullptr) return {};
  // The stride is in pixels, not bytes: 2560 bytes a line give 640.
  return ImageArea{reinterpret_cast<uint32_t*>(image->data), image->width, image->height,
                   image->bytes_per_line / 4};
}

void X11WindowImage::MakeImage(int width, int height) {
  DropImage();
  width_ = width;
  height_ = height;
  Display* display = Dpy(display_);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window_, &attributes) == 0) return;
  // Xlib never touches shared pixels on their way, so it cannot swap their bytes: the server's
  // order must already be ours.
  const bool native_order =
      (ImageByteOrder(display) == LSBFirst) == (std::endian::native == std::endian::little);
  if (try_shared_ && native_order) {
    // The server reads the pixels straight from our memory: no copy through
    // the connection. Any failure (a refused attach) falls back to plain
    // images for good.
    auto* shared = new Shared;
    XImage* image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                    &shared->info, width, height);
    bool ok = image != nullptr && image->bits_per_pixel == 32;
    if (ok) {
      shared->info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height,
                                  IPC_CREAT | 0600);
      ok = shared->info.shmid >= 0;
    }
    if (ok) {
      shared->info.shmaddr = static_cast<char*>(shmat(shared->info.shmid, nullptr, 0));
      ok = shared->info.shmaddr != reinterpret_cast<char*>(-1);
      if (!ok) shmctl(shared->info.shmid, IPC_RMID, nullptr);
    }
    if (ok) {
      image->data = shared->info.shmaddr;
      shared->info.readOnly = False;
      RequestFailures failures(display);
      ok = XShmAttach(display, &shared->info) == True && !failures.Failed();
      // Marked for removal now, so that nothing is left however we end.
      shmctl(shared->info.shmid, IPC_RMID, nullptr);
      if (!ok) shmdt(shared->info.shmaddr);
    }
    if (ok) {
      image_ = image;
      shared_ = shared;
      return;
    }
    // The segment is unmapped or was never mapped by now, so the image must not keep its address
    // when destroyed.
    if (image != nullptr) {
      image->data = nullptr;
      XDestroyImage(image);
    }
    delete shared;
    try_shared_ = false;
  }
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  char* data = static_cast<char*>(std::malloc(bytes));
  if (data == nullptr) return;
  XImage* image = XCreateImage(display, attributes.visual, attributes.depth, ZPixmap, 0, data,
                               width, height, 32, width * 4);
  if (image == nullptr || image->bits_per_pixel != 32) {
    if (image != nullptr) {
      XDestroyImage(image);  // frees data too
    } else {
      std::free(data);
    }
    return;
  }
  // The pixels are written as native 32-bit words; Xlib swaps them for a
  // server of the other byte order.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image_ = image;
}

void X11WindowImage::DropImage() {
  auto* image = static_cast<XImage*>(image_);
  if (image == nullptr) return;
  if (shared_ != nullptr) {
    // The wait lets the server finish its queued reads and the detach before the memory is
    // unmapped.
    XShmDetach(Dpy(display_), &shared_->info);
    XSync(Dpy(display_), False);
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(shared_->info.shmaddr);
    delete shared_;
    shared_ = nullptr;
    shared_sent_ = false;
  } else {
    XDestroyImage(image);
  }
  image_ = nullptr;
}

// The rectangle has the same place in image and window, and is not clipped here.
void X11WindowImage::Send(picture::PixelRect r) {
  auto* image = static_cast<XImage*>(image_);
  if (image == nullptr || r.w <= 0 || r.h <= 0) return;
  if (shared_ != nullptr) {
    XShmPutImage(Dpy(display_), window_, static_cast<GC>(gc_), image, r.x, r.y, r.x, r.y, r.w, r.h,
                 False);
    shared_sent_ = true;
  } else {
    XPutImage(Dpy(display_), window_, static_cast<GC>(gc_), image, r.x, r.y, r.x, r.y, r.w, r.h);
  }
}

void X11WindowImage::Flush() {
  if (display_ == nullptr) return;
  // Shared pixels are read only when the server reaches the request, so this waits before the
  // caller writes again. XPutImage has already copied its pixels, so flushing is enough there.
  if (shared_sent_) {
    XSync(Dpy(display_), False);
    shared_sent_ = false;
  } else {
    XFlush(Dpy(display_));
  }
}

}  // namespace glw::hosts::x11_picture
