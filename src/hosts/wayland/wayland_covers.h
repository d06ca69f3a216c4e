// The full-screen surfaces that show the program on Wayland: one
// xdg-shell toplevel made full screen on each output, the picture of the
// screen model on one, black on the others. The picture's surface is made
// first and full screen where the compositor chooses (its focused output);
// once it says which output that is, a black surface covers each other
// output, and outputs added or removed later gain or lose theirs. A
// surface left without an output or closed by the compositor is made again
// where needed.
//
// Pixels go through wl_shm buffers of each surface's own size. The picture
// has two, written in turn: each keeps the frame parts it has not yet been
// given, so that a buffer that comes back from the compositor is brought up
// to date with only what changed since it was last sent.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/picture/screen_picture.h"
#include "hosts/wayland/wayland_display.h"

struct xdg_surface;
struct xdg_toplevel;

namespace glw::hosts::wayland {

class Covers {
 public:
  Covers(WaylandDisplay& display, picture::ScreenPicture& picture);
  ~Covers();
  Covers(const Covers&) = delete;
  Covers& operator=(const Covers&) = delete;

  // Makes the surfaces; Hide destroys them.
  void Show();
  void Hide();
  bool Shown() const { return shown_; }
  // Outputs were added or removed.
  void FollowOutputs();
  // Whether the surface is one of ours, and the picture's.
  bool Ours(wl_surface* surface) const;
  bool ShowsPicture(wl_surface* surface) const;
  // The compositor asked to close one of the surfaces.
  bool CloseAsked() const { return close_asked_; }
  void ForgetCloseAsked() { close_asked_ = false; }

  // When the picture's surface can take a frame: now when a buffer is free
  // and the surface has its size, kNever while it waits for those (the
  // compositor's answer wakes the loop).
  bool CanPresent() const;
  // Whether a surface waits for its first pixels at its size.
  bool NeedsFrame() const;
  // Sends the picture's changed parts now (and the black surfaces' first
  // frames), then flushes.
  void Present(int64_t now_us, picture::CursorMark cursor);
  // The label of the output that shows the picture; empty while unknown.
  std::string PictureOutput() const;

 private:
  struct Buffer;
  struct Cover;
  Cover* MakeCover(const Output* output, bool picture);
  void Destroy(Cover& cover);
  void PlaceBlackCovers();
  void PaintBlack(Cover& cover);
  bool PaintPicture(Cover& cover, const picture::FrameParts& changed);
  Buffer* FreeBuffer(Cover& cover);
  static void OnConfigure(void* data, struct xdg_surface* surface, uint32_t serial);
  static void OnToplevelConfigure(void* data, struct xdg_toplevel* toplevel, int32_t width,
                                  int32_t height, wl_array* states);
  static void OnToplevelClose(void* data, struct xdg_toplevel* toplevel);
  static void OnEnter(void* data, wl_surface* surface, wl_output* output);
  static void OnLeave(void* data, wl_surface* surface, wl_output* output);

  WaylandDisplay& display_;
  picture::ScreenPicture& picture_;
  std::vector<std::unique_ptr<Cover>> covers_;
  bool shown_ = false;
  bool close_asked_ = false;
  bool picture_placed_ = false;  // the compositor has said where the picture went
  int64_t place_by_us_ = 0;      // else it is taken to be the first output then
};

}  // namespace glw::hosts::wayland
