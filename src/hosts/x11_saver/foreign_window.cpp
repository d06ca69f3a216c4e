#include "hosts/x11_saver/foreign_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "common/text.h"
#include "hosts/services/quit_signals.h"

namespace glw::platform::x11_saver {

struct ForeignWindow::Shared {
  XShmSegmentInfo info{};
};

namespace {

// Xlib reports errors to one handler per process; it learns here which
// window is ours and notes what went wrong for the code that asked.
struct XErrorNotes {
  Window watched = 0;
  bool window_gone = false;
  bool request_failed = false;
};
XErrorNotes g_x_errors;

int OnXError(Display*, XErrorEvent* event) {
  if ((event->error_code == BadWindow || event->error_code == BadDrawable) &&
      event->resourceid == g_x_errors.watched) {
    g_x_errors.window_gone = true;
  }
  g_x_errors.request_failed = true;
  return 0;
}

// The caller closed the connection (or the server went away): that is how
// a saver's life ends, not a failure to report.
int OnConnectionLost(Display*) {
  ::_exit(0);
}

Display* Dpy(void* display) {
  return static_cast<Display*>(display);
}

}  // namespace

ForeignWindow::~ForeignWindow() {
  if (display_ == nullptr) return;
  DropImage();
  if (gc_ != nullptr) XFreeGC(Dpy(display_), static_cast<GC>(gc_));
  XCloseDisplay(Dpy(display_));
  g_x_errors = XErrorNotes{};
}

bool ForeignWindow::Open(uint64_t window_id, std::string& error) {
  IgnoreBrokenPipes();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    error = "cannot open the display " +
            (name != nullptr ? ShortForMessage(name) : "(DISPLAY is not set)");
    return false;
  }
  display_ = display;
  XSetErrorHandler(&OnXError);
  XSetIOErrorHandler(&OnConnectionLost);
  window_ = window_id != 0 ? static_cast<::Window>(window_id) : DefaultRootWindow(display);
  g_x_errors = XErrorNotes{.watched = window_};
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window_, &attributes) == 0 || g_x_errors.window_gone) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window_);
    error = std::string("there is no window ") + id;
    return false;
  }
  const Visual* visual = attributes.visual;
  if (attributes.depth < 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF) {
    error = "the window is not a 24-bit true-colour window";
    return false;
  }
  width_ = attributes.width;
  height_ = attributes.height;
  // Only what a bystander may ask for: no input, no redirection.
  XSelectInput(display, window_, StructureNotifyMask | ExposureMask);
  gc_ = XCreateGC(display, window_, 0, nullptr);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  try_shared_ = XShmQueryVersion(display, &major, &minor, &pixmaps) == True;
  XSync(display, False);
  if (g_x_errors.window_gone) {
    error = "the window went away";
    return false;
  }
  return true;
}

int ForeignWindow::ConnectionFd() const {
  return ConnectionNumber(Dpy(display_));
}

void ForeignWindow::TakeEvents() {
  Display* display = Dpy(display_);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case ConfigureNotify:
        if (event.xconfigure.window == window_) {
          width_ = event.xconfigure.width;
          height_ = event.xconfigure.height;
        }
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == window_) gone_ = true;
        break;
      case Expose:
        if (event.xexpose.count == 0) whole_ = true;
        break;
      default:
        break;
    }
  }
  if (g_x_errors.window_gone) gone_ = true;
}

bool ForeignWindow::TakeWholeRepaint() {
  const bool whole = whole_;
  whole_ = false;
  return whole;
}

ImageArea ForeignWindow::Image() {
  if (image_ == nullptr || image_width_ != width_ || image_height_ != height_) MakeImage();
  auto* image = static_cast<XImage*>(image_);
  if (image == nullptr) return {};
  return ImageArea{reinterpret_cast<uint32_t*>(image->data), image->width, image->height,
                   image->bytes_per_line / 4};
}

void ForeignWindow::MakeImage() {
  DropImage();
  whole_ = true;
  image_width_ = width_;
  image_height_ = height_;
  if (width_ <= 0 || height_ <= 0) return;
  Display* display = Dpy(display_);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window_, &attributes) == 0) {
    gone_ = true;
    return;
  }
  const bool native_order =
      (ImageByteOrder(display) == LSBFirst) == (std::endian::native == std::endian::little);
  if (try_shared_ && native_order) {
    // The server reads the pixels straight from our memory: no copy through
    // the connection. Any failure (a remote server, a refused attach) falls
    // back to plain images for good.
    auto* shared = new Shared;
    XImage* image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                    &shared->info, width_, height_);
    bool ok = image != nullptr && image->bits_per_pixel == 32;
    if (ok) {
      shared->info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height_,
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
      g_x_errors.request_failed = false;
      ok = XShmAttach(display, &shared->info) == True;
      XSync(display, False);
      ok = ok && !g_x_errors.request_failed;
      // Marked for removal now, so that nothing is left however we end.
      shmctl(shared->info.shmid, IPC_RMID, nullptr);
      if (!ok) shmdt(shared->info.shmaddr);
    }
    if (ok) {
      image_ = image;
      shared_ = shared;
      return;
    }
    if (image != nullptr) {
      image->data = nullptr;
      XDestroyImage(image);
    }
    delete shared;
    try_shared_ = false;
  }
  const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
  char* data = static_cast<char*>(std::malloc(bytes));
  if (data == nullptr) return;
  XImage* image = XCreateImage(display, attributes.visual, attributes.depth, ZPixmap, 0, data,
                               width_, height_, 32, width_ * 4);
  if (image == nullptr || image->bits_per_pixel != 32) {
    if (image != nullptr)
      XDestroyImage(image);  // frees data too
    else
      std::free(data);
    return;
  }
  // The pixels are written as native 32-bit words; Xlib swaps them for a
  // server of the other byte order.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image_ = image;
}

void ForeignWindow::DropImage() {
  auto* image = static_cast<XImage*>(image_);
  if (image == nullptr) return;
  if (shared_ != nullptr) {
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

void ForeignWindow::Send(int x, int y, int w, int h) {
  auto* image = static_cast<XImage*>(image_);
  if (image == nullptr || w <= 0 || h <= 0 || gone_) return;
  if (shared_ != nullptr) {
    XShmPutImage(Dpy(display_), window_, static_cast<GC>(gc_), image, x, y, x, y, w, h, False);
    shared_sent_ = true;
  } else {
    XPutImage(Dpy(display_), window_, static_cast<GC>(gc_), image, x, y, x, y, w, h);
  }
}

void ForeignWindow::Flush() {
  // A shared image sent may be written again only once the server has read
  // it; other requests (the server-scaled picture's) need no wait here.
  if (shared_sent_) {
    XSync(Dpy(display_), False);
    shared_sent_ = false;
  } else {
    XFlush(Dpy(display_));
  }
  if (g_x_errors.window_gone) gone_ = true;
}

}  // namespace glw::platform::x11_saver
