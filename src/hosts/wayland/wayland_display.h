// The connection to the Wayland compositor that the Wayland host and its
// resident layer share: the globals they use (compositor, shared memory,
// xdg-shell, the seat, the outputs, the idle protocols), the seat's
// keyboard through xkbcommon and its pointer, turned into plain events for
// whoever listens. Events are read without waiting (ReadEvents); the
// caller sleeps on Fd() in its own wait.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/services/key_meaning.h"
#include "hosts/wayland/xkb_keys.h"

struct xdg_wm_base;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;

namespace glw::hosts::wayland {

struct Output {
  uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  std::string label;          // the compositor's name for it ("HEADLESS-1"), where it says
  int width = 0, height = 0;  // its current mode, in pixels; 0 while unknown
};

// What the pointer did on a surface, in surface coordinates.
struct PointerEvent {
  enum class Kind { kEnter, kMotion, kButton };
  Kind kind = Kind::kMotion;
  wl_surface* surface = nullptr;
  double x = 0, y = 0;
};

class WaylandDisplay {
 public:
  WaylandDisplay() = default;
  ~WaylandDisplay();
  WaylandDisplay(const WaylandDisplay&) = delete;
  WaylandDisplay& operator=(const WaylandDisplay&) = delete;

  // Connects to $WAYLAND_DISPLAY and reads its globals and the seat's
  // abilities. False with a one-line reason.
  bool Connect(std::string& error);
  bool Connected() const { return display_ != nullptr; }
  // The display's name as $WAYLAND_DISPLAY gives it ("wayland-1").
  const std::string& Name() const { return name_; }

  int Fd() const;
  // Sends what is queued; reads and handles whatever has arrived, without
  // waiting. False once the compositor is gone.
  bool ReadEvents();
  bool Flush();
  // Waits until the compositor has handled everything sent so far.
  bool Roundtrip();
  bool Lost() const { return lost_; }

  // The globals; null where the compositor offers none.
  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  xdg_wm_base* WmBase() const { return wm_base_; }
  wl_seat* Seat() const { return seat_; }
  ext_idle_notifier_v1* IdleNotifier() const { return idle_notifier_; }
  org_kde_kwin_idle* KdeIdle() const { return kde_idle_; }
  zwp_keyboard_shortcuts_inhibit_manager_v1* ShortcutsInhibitor() const {
    return shortcuts_inhibit_;
  }
  const std::vector<Output>& Outputs() const { return outputs_; }
  bool HasKeyboard() const { return keyboard_ != nullptr; }

  // What the compositor lacks for full-screen surfaces that take keys (and,
  // with `resident`, for knowing idle time), as one clause naming the
  // protocols; empty when nothing is missing.
  std::string Missing(bool resident) const;

  // Listeners, called from ReadEvents and Roundtrip.
  std::function<void()> outputs_changed;
  std::function<void(const KeyPress&)> key_pressed;
  std::function<void(const PointerEvent&)> pointer;

  // Key repeat as the compositor asks for it: the key held down and when it
  // types again; kNoRepeat while none is held.
  static constexpr int64_t kNoRepeat = -1;
  int64_t NextRepeatUs() const { return repeat_next_us_; }
  // Types the held key again if it is due.
  void RepeatKeys(int64_t now_us);
  // Forgets the held key (the pop-up went).
  void StopRepeat() { repeat_next_us_ = kNoRepeat; }

 private:
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);
  static void OnSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
  static void OnSeatName(void* data, wl_seat* seat, const char* name);
  static void OnOutputName(void* data, wl_output* output, const char* name);
  static void OnOutputMode(void* data, wl_output* output, uint32_t flags, int32_t width,
                           int32_t height, int32_t refresh);
  static void OnKeymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd,
                       uint32_t size);
  static void OnKey(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t time, uint32_t key,
                    uint32_t state);
  static void OnModifiers(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t depressed,
                          uint32_t latched, uint32_t locked, uint32_t group);
  static void OnRepeatInfo(void* data, wl_keyboard* keyboard, int32_t rate, int32_t delay);
  static void OnKeyboardLeave(void* data, wl_keyboard* keyboard, uint32_t serial,
                              wl_surface* surface);
  static void OnPointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface,
                             wl_fixed_t x, wl_fixed_t y);
  static void OnPointerMotion(void* data, wl_pointer* pointer, uint32_t time, wl_fixed_t x,
                              wl_fixed_t y);
  static void OnPointerButton(void* data, wl_pointer* pointer, uint32_t serial, uint32_t time,
                              uint32_t button, uint32_t state);
  static const wl_registry_listener kRegistryListener;
  static const wl_seat_listener kSeatListener;
  static const wl_output_listener kOutputListener;
  static const wl_keyboard_listener kKeyboardListener;
  static const wl_pointer_listener kPointerListener;

  void AddOutput(uint32_t name, uint32_t version);
  void Press(uint32_t key);
  void Disconnect();

  std::string name_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wl_seat* seat_ = nullptr;
  uint32_t seat_name_ = 0;
  ext_idle_notifier_v1* idle_notifier_ = nullptr;
  org_kde_kwin_idle* kde_idle_ = nullptr;
  zwp_keyboard_shortcuts_inhibit_manager_v1* shortcuts_inhibit_ = nullptr;
  std::vector<Output> outputs_;
  bool lost_ = false;

  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  int32_t repeat_rate_ = 25;  // keys a second; 0: none
  int32_t repeat_delay_ms_ = 600;
  uint32_t repeat_key_ = 0;
  int64_t repeat_next_us_ = kNoRepeat;
};

}  // namespace glw::hosts::wayland
