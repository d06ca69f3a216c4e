/*
 * Puts full-screen surfaces on the outputs and fills them with pixels. Compositor events mostly
 * record sizes, outputs and released buffers in the covers; Present later turns that record into
 * painted buffers and commits. Showing makes the picture's cover alone, and its first enter event,
 * or a deadline, settles which output it holds before black covers go on the rest. No cover gets
 * pixels until a configure has given it a size. The covers hold proxies of the display's
 * connection, so they must be hidden before it disconnects.
 */
#include "hosts/wayland/wayland_covers.h"

#include <keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <string>

#include "hosts/services/host_clock.h"

namespace glw::hosts::wayland {

using picture::FrameParts;
using picture::PixelRect;

namespace {

constexpr const char* kTitle = "GLIMWEFT(tm)";
constexpr const char* kAppId = "glimweft";
constexpr uint32_t kBlack = 0xFF000000u;
// How long the compositor has to say where it put the picture's surface.
constexpr int64_t kPlacingMicros = 500'000;
// A compositor that leaves the size to us gets the picture's own.
constexpr int kOwnWidth = 640, kOwnHeight = 480;
// More damage rectangles than this go as their one box.
constexpr int kMostDamageRects = 64;

}  // namespace

// One shared-memory image of a cover. Its address is the listener data of its wl_buffer, so it
// lives behind a unique_ptr and must not move while that proxy exists.
struct Covers::Buffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  size_t bytes = 0;
  bool busy = false;     // the compositor holds it
  bool whole = true;     // every pixel is to be written
  bool retired = false;  // of an old size: goes once the compositor lets it go
  FrameParts missing;    // the frame's parts it has not been given yet

  ~Buffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) ::munmap(pixels, bytes);
  }
  // Adds parts to what this buffer still lacks. When the list would overflow, the buffer falls
  // back to being rewritten entirely, which costs time but loses no change; once whole is set,
  // single parts no longer matter.
  void Miss(const FrameParts& parts) {
    if (whole) return;
    if (missing.count + parts.count > picture::kMostFrameParts) {
      whole = true;
      return;
    }
    for (int i = 0; i < parts.count; ++i) missing.Add(parts.rects[static_cast<size_t>(i)]);
  }
};

// A surface with its xdg-shell role and its buffers. The pending size comes from the toplevel's
// configure and becomes width and height only when the xdg_surface's configure closes the
// sequence.
struct Covers::Cover {
  Covers* owner = nullptr;
  bool picture = false;
  uint32_t output_name = 0;  // the output it was put on (black ones); 0: the compositor's choice
  wl_output* shown_on = nullptr;  // where the compositor says it is
  wl_surface* surface = nullptr;
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  zwp_keyboard_shortcuts_inhibitor_v1* shortcuts = nullptr;
  int pending_w = 0, pending_h = 0;
  int width = 0, height = 0;  // 0 until configured
  bool painted = false;       // a black one has its pixels at its size
  bool acked = false;         // a configure was acked: the next commit applies it
  std::vector<std::unique_ptr<Buffer>> buffers;
};

Covers::Covers(WaylandDisplay& display, picture::ScreenPicture& picture)
    : display_(display), picture_(picture) {}

Covers::~Covers() {
  Hide();
}

void Covers::Show() {
  if (shown_) return;
  shown_ = true;
  close_asked_ = false;
  picture_placed_ = false;
  // Until this time, half a second from now, black covers wait for the picture's enter event;
  // after it they no longer do.
  place_by_us_ = MonotonicMicros() + kPlacingMicros;
  MakeCover(nullptr, true);
  display_.Flush();
}

void Covers::Hide() {
  for (auto& cover : covers_) Destroy(*cover);
  covers_.clear();
  shown_ = false;
  display_.Flush();
}

// Builds the surface, then its xdg_surface, then the toplevel role, in the order the protocol
// demands. The listeners get the Cover's own address, which stays valid when covers_ grows because
// the vector moves only the unique_ptrs.
Covers::Cover* Covers::MakeCover(const Output* output, bool picture) {
  auto cover = std::make_unique<Cover>();
  cover->owner = this;
  cover->picture = picture;
  cover->output_name = output ? output->name : 0;
  static const wl_surface_listener kSurfaceListener = {.enter = OnEnter, .leave = OnLeave};
  static const xdg_surface_listener kXdgListener = {.configure = OnConfigure};
  static const xdg_toplevel_listener kToplevelListener = {
      .configure = OnToplevelConfigure,
      .close = OnToplevelClose,
      .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
      .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {}};
  cover->surface = wl_compositor_create_surface(display_.Compositor());
  wl_surface_add_listener(cover->surface, &kSurfaceListener, cover.get());
  cover->xdg = xdg_wm_base_get_xdg_surface(display_.WmBase(), cover->surface);
  xdg_surface_add_listener(cover->xdg, &kXdgListener, cover.get());
  cover->toplevel = xdg_surface_get_toplevel(cover->xdg);
  xdg_toplevel_add_listener(cover->toplevel, &kToplevelListener, cover.get());
  xdg_toplevel_set_title(cover->toplevel, kTitle);
  xdg_toplevel_set_app_id(cover->toplevel, kAppId);
  // A null output leaves the choice to the compositor, as for the picture; a black cover names the
  // output it must hide.
  xdg_toplevel_set_fullscreen(cover->toplevel, output ? output->output : nullptr);
  if (display_.ShortcutsInhibitor() != nullptr && display_.Seat() != nullptr) {
    // The desktop's own short-cut keys reach the pop-up too, as under an
    // X11 keyboard grab.
    cover->shortcuts = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
        display_.ShortcutsInhibitor(), cover->surface, display_.Seat());
  }
  wl_surface_commit(cover->surface);  // the first commit asks for a configure
  covers_.push_back(std::move(cover));
  return covers_.back().get();
}

// Takes the protocol objects down from the role to the surface, since xdg-shell wants the toplevel
// gone before its xdg_surface, and that before the wl_surface. The emptied Cover stays in covers_;
// the caller removes it.
void Covers::Destroy(Cover& cover) {
  cover.buffers.clear();
  if (cover.shortcuts) zwp_keyboard_shortcuts_inhibitor_v1_destroy(cover.shortcuts);
  if (cover.toplevel) xdg_toplevel_destroy(cover.toplevel);
  if (cover.xdg) xdg_surface_destroy(cover.xdg);
  if (cover.surface) wl_surface_destroy(cover.surface);
  // The null surface left by this reset is how OnEnter finds the covers to erase.
  cover = Cover{};
}

bool Covers::Ours(wl_surface* surface) const {
  return surface != nullptr && std::ranges::any_of(covers_, [surface](const auto& cover) {
           return cover->surface == surface;
         });
}

bool Covers::ShowsPicture(wl_surface* surface) const {
  return surface != nullptr && std::ranges::any_of(covers_, [surface](const auto& cover) {
           return cover->picture && cover->surface == surface;
         });
}

std::string Covers::PictureOutput() const {
  for (const auto& cover : covers_) {
    if (!cover->picture || cover->shown_on == nullptr) continue;
    for (const Output& output : display_.Outputs()) {
      if (output.output == cover->shown_on) return output.label;
    }
  }
  return "";
}

void Covers::FollowOutputs() {
  if (!shown_) return;
  const auto& outputs = display_.Outputs();
  auto exists = [&](wl_output* output) {
    return std::ranges::any_of(outputs, [output](const Output& o) { return o.output == output; });
  };
  auto named = [&](uint32_t name) {
    return std::ranges::any_of(outputs, [name](const Output& o) { return o.name == name; });
  };
  bool picture_lost = false;
  std::erase_if(covers_, [&](const std::unique_ptr<Cover>& cover) {
    // A picture cover that has not yet entered an output cannot have lost one, so it stays. A
    // black cover is tied to the registry name it was made for.
    const bool gone = cover->picture ? cover->shown_on != nullptr && !exists(cover->shown_on)
                                     : !named(cover->output_name);
    if (!gone) return false;
    picture_lost = picture_lost || cover->picture;
    Destroy(*cover);
    return true;
  });
  if (picture_lost) {
    // Made again where the compositor now chooses.
    picture_placed_ = false;
    place_by_us_ = MonotonicMicros() + kPlacingMicros;
    // Made only after erase_if has finished, because MakeCover appends to the vector being erased
    // from.
    MakeCover(nullptr, true);
  }
  PlaceBlackCovers();
  display_.Flush();
}

// A black surface on every output but the picture's, once that is known.
void Covers::PlaceBlackCovers() {
  // Past the deadline the picture counts as placed even without an enter event, so that the other
  // outputs do not stay uncovered.
  if (!picture_placed_ && MonotonicMicros() >= place_by_us_) picture_placed_ = true;
  if (!picture_placed_) return;
  wl_output* picture_on = nullptr;
  for (const auto& cover : covers_) {
    if (cover->picture) picture_on = cover->shown_on;
  }
  const auto& outputs = display_.Outputs();
  // With no enter event yet, the first output is assumed. Say outputs A and B exist and A is
  // assumed: B turns black. If the picture then enters B, OnEnter removes B's black cover and this
  // function covers A.
  if (picture_on == nullptr && !outputs.empty()) picture_on = outputs.front().output;
  for (const Output& output : outputs) {
    if (output.output == picture_on) continue;
    // Matched by the name given at creation, not by shown_on, which is null until the enter event;
    // repeated calls therefore add no second cover.
    const bool covered = std::ranges::any_of(covers_, [&](const auto& cover) {
      return !cover->picture && cover->output_name == output.name;
    });
    if (!covered) MakeCover(&output, false);
  }
}

void Covers::OnEnter(void* data, wl_surface*, wl_output* output) {
  auto* cover = static_cast<Cover*>(data);
  cover->shown_on = output;
  if (!cover->picture) return;
  Covers* self = cover->owner;
  // A black surface already on the picture's output would hide it.
  for (auto& other : self->covers_) {
    if (other->picture || other->output_name == 0) continue;
    // The event brings a wl_output while black covers store registry names, so the display's list
    // translates between them.
    for (const Output& known : self->display_.Outputs()) {
      if (known.output == output && known.name == other->output_name) {
        self->Destroy(*other);
      }
    }
  }
  // Erased after the loop, as erasing within it would invalidate its iterators.
  std::erase_if(self->covers_, [](const auto& c) { return c->surface == nullptr; });
  self->picture_placed_ = true;
  self->PlaceBlackCovers();
}

void Covers::OnLeave(void*, wl_surface*, wl_output*) {}

void Covers::OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                 wl_array*) {
  auto* cover = static_cast<Cover*>(data);
  // A zero width or height means the client may choose. Either way the size is only noted here,
  // and OnConfigure applies it.
  if (width > 0 && height > 0) {
    cover->pending_w = width;
    cover->pending_h = height;
    return;
  }
  // Before it is full screen: the size it will have there, so that the
  // first pixels need not be sent again (the picture's output is the
  // compositor's choice: the first output's size until it says).
  const auto& outputs = cover->owner->display_.Outputs();
  const Output* output = outputs.empty() ? nullptr : &outputs.front();
  // A black cover finds its own output by name; the picture's, made without one, keeps the first.
  for (const Output& known : outputs) {
    if (known.name == cover->output_name) output = &known;
  }
  const bool known = output != nullptr && output->width > 0 && output->height > 0;
  cover->pending_w = known ? output->width : kOwnWidth;
  cover->pending_h = known ? output->height : kOwnHeight;
}

void Covers::OnConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* cover = static_cast<Cover*>(data);
  xdg_surface_ack_configure(surface, serial);
  cover->acked = true;
  // At an unchanged size the buffers stay good, and Present only has to commit for the ack to take
  // effect.
  if (cover->pending_w == cover->width && cover->pending_h == cover->height) return;
  cover->width = cover->pending_w;
  cover->height = cover->pending_h;
  // A buffer the compositor still shows is not destroyed under it.
  for (auto& buffer : cover->buffers) buffer->retired = true;
  cover->painted = false;
}

void Covers::OnToplevelClose(void* data, xdg_toplevel*) {
  static_cast<Cover*>(data)->owner->close_asked_ = true;
}

// A free buffer of the cover's size, made when none is.
Covers::Buffer* Covers::FreeBuffer(Cover& cover) {
  const size_t most = cover.picture ? 2 : 1;
  // Retired buffers go here once released. Those still held do not count towards the limit, so a
  // resized cover can get new buffers at once.
  std::erase_if(cover.buffers, [](const auto& b) { return b->retired && !b->busy; });
  size_t current = 0;
  for (auto& buffer : cover.buffers) {
    if (buffer->retired) continue;
    ++current;
    if (!buffer->busy) return buffer.get();
  }
  // Null tells the caller to wait: every current buffer is held, or no size has come yet.
  if (current >= most || cover.width <= 0 || cover.height <= 0) return nullptr;
  auto buffer = std::make_unique<Buffer>();
  const int stride = cover.width * 4;
  // Four bytes a pixel: 640 x 480 gives a stride of 2560 and 1,228,800 bytes.
  buffer->bytes = static_cast<size_t>(stride) * static_cast<size_t>(cover.height);
  const int fd = ::memfd_create("glimweft-picture", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  // A new memfd is empty; it needs its length before the mapping can be written.
  if (::ftruncate(fd, static_cast<off_t>(buffer->bytes)) != 0) {
    ::close(fd);
    return nullptr;
  }
  void* pixels = ::mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  buffer->pixels = static_cast<uint32_t*>(pixels);
  wl_shm_pool* pool = wl_shm_create_pool(display_.Shm(), fd, static_cast<int32_t>(buffer->bytes));
  buffer->buffer =
      wl_shm_pool_create_buffer(pool, 0, cover.width, cover.height, stride, WL_SHM_FORMAT_XRGB8888);
  // The pool and the descriptor can go now: the wl_buffer and the mapping each keep the memory
  // alive.
  wl_shm_pool_destroy(pool);
  ::close(fd);
  static const wl_buffer_listener kBufferListener = {
      .release = [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }};
  wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
  cover.buffers.push_back(std::move(buffer));
  return cover.buffers.back().get();
}

// Mirrors FreeBuffer's limit of two for the picture: a free buffer, or room to make one, means
// yes. The two limits must change together.
bool Covers::CanPresent() const {
  for (const auto& cover : covers_) {
    if (!cover->picture || cover->width <= 0) continue;
    int current = 0;
    for (const auto& buffer : cover->buffers) {
      if (buffer->retired) continue;
      if (!buffer->busy) return true;
      ++current;
    }
    return current < 2;
  }
  return false;
}

bool Covers::NeedsFrame() const {
  return std::ranges::any_of(covers_, [](const auto& cover) {
    return cover->width > 0 && (cover->acked || !cover->painted);
  });
}

// Without a free buffer, painted stays false and the next Present tries again.
void Covers::PaintBlack(Cover& cover) {
  Buffer* buffer = FreeBuffer(cover);
  if (buffer == nullptr) return;
  std::fill(buffer->pixels, buffer->pixels + buffer->bytes / 4, kBlack);
  wl_surface_attach(cover.surface, buffer->buffer, 0, 0);
  wl_surface_damage_buffer(cover.surface, 0, 0, cover.width, cover.height);
  wl_surface_commit(cover.surface);
  buffer->busy = true;
  cover.painted = true;
  cover.acked = false;
}

bool Covers::PaintPicture(Cover& cover, const FrameParts& changed) {
  Buffer* buffer = FreeBuffer(cover);
  if (buffer == nullptr) return false;
  // The changes are taken from the model only once, so the other buffer must note them now; it
  // would otherwise show old pixels when its turn comes.
  for (auto& other : cover.buffers) {
    if (other.get() != buffer && !other->retired) other->Miss(changed);
  }
  buffer->Miss(changed);
  // Nothing to send from this buffer. The other one has already noted its share, so returning here
  // loses nothing.
  if (!buffer->whole && buffer->missing.Empty()) return false;
  const FrameParts written = picture_.Paint(buffer->missing, buffer->whole, buffer->pixels,
                                            cover.width, cover.height, cover.width);
  wl_surface_attach(cover.surface, buffer->buffer, 0, 0);
  if (buffer->whole || written.count > kMostDamageRects) {
    const PixelRect box =
        buffer->whole ? PixelRect{0, 0, cover.width, cover.height} : written.Box();
    wl_surface_damage_buffer(cover.surface, box.x, box.y, box.w, box.h);
  } else {
    for (int i = 0; i < written.count; ++i) {
      const PixelRect& r = written.rects[static_cast<size_t>(i)];
      wl_surface_damage_buffer(cover.surface, r.x, r.y, r.w, r.h);
    }
  }
  wl_surface_commit(cover.surface);
  // From the commit until the release event the compositor may read these pixels, so FreeBuffer
  // must not hand them out.
  buffer->busy = true;
  buffer->whole = false;
  buffer->missing.count = 0;
  cover.acked = false;
  cover.painted = true;
  return true;
}

void Covers::Present(int64_t /*now_us*/, picture::CursorMark cursor) {
  if (!shown_) return;
  PlaceBlackCovers();
  if (picture_.ShapeChanged()) {
    // The picture lands elsewhere: what showed around the old one goes.
    for (auto& cover : covers_) {
      for (auto& buffer : cover->buffers) buffer->whole = true;
    }
  }
  for (auto& cover : covers_) {
    if (!cover->picture && cover->width > 0 && !cover->painted) PaintBlack(*cover);
  }
  for (auto& cover : covers_) {
    if (!cover->picture || cover->width <= 0) continue;
    // The model's marks are taken only when a buffer can show them.
    if (CanPresent()) PaintPicture(*cover, picture_.Update(cursor));
  }
  // A configure takes effect at the surface's next commit, pixels or not.
  for (auto& cover : covers_) {
    // Covers with a new size are not painted yet and are left out, so the new configure is not
    // applied with old pixels.
    if (cover->acked && cover->painted) {
      wl_surface_commit(cover->surface);
      cover->acked = false;
    }
  }
  display_.Flush();
}

}  // namespace glw::hosts::wayland
