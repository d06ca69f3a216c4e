// The compositor's globals are bound at their lowest version that has what
// is used here. The keyboard's keymap arrives as a descriptor to map; keys
// are looked up on the key's first level for the key table and in the
// state for their text. Everything arrives through ReadEvents, which takes
// what the socket holds without blocking.
#include "hosts/wayland/wayland_display.h"

#include <ext-idle-notify-v1-client-protocol.h>
#include <kde-idle-client-protocol.h>
#include <keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hosts/services/host_clock.h"
#include "hosts/services/quit_signals.h"
#include "hosts/wayland/xkb_keys.h"

namespace glw::hosts::wayland {
namespace {

constexpr uint32_t kButtonPressed = 1;  // WL_POINTER_BUTTON_STATE_PRESSED
constexpr uint32_t kKeyPressed = 1;     // WL_KEYBOARD_KEY_STATE_PRESSED
// Evdev key codes are the keymap's less 8.
constexpr uint32_t kEvdevOffset = 8;

// A compositor may take a client that leaves pings unanswered for hung. The pong is only queued
// here; the flush that ends ReadEvents sends it.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener = {.ping = OnPing};

// Binds at the lower of the two versions: wanted 5 and offered 3 gives 3, offered 9 gives 5.
// Asking for more than is offered is a protocol error, and a version above the wanted one could
// send events the listeners have no entry for.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

// The listener tables are static because libwayland keeps the pointer, not a copy. Events of no
// interest still get an empty function, since libwayland aborts on a null entry when its event
// arrives.
const wl_registry_listener WaylandDisplay::kRegistryListener = {.global = OnGlobal,
                                                                .global_remove = OnGlobalRemove};
const wl_seat_listener WaylandDisplay::kSeatListener = {.capabilities = OnSeatCapabilities,
                                                        .name = OnSeatName};
const wl_output_listener WaylandDisplay::kOutputListener = {
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {},
    .mode = OnOutputMode,
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = OnOutputName,
    .description = [](void*, wl_output*, const char*) {}};
const wl_keyboard_listener WaylandDisplay::kKeyboardListener = {
    .keymap = OnKeymap,
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = OnKeyboardLeave,
    .key = OnKey,
    .modifiers = OnModifiers,
    .repeat_info = OnRepeatInfo};
const wl_pointer_listener WaylandDisplay::kPointerListener = {
    .enter = OnPointerEnter,
    .leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    .motion = OnPointerMotion,
    .button = OnPointerButton,
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {}};

WaylandDisplay::~WaylandDisplay() {
  Disconnect();
}

// Returns true only with a compositor, shared memory and xdg-shell at hand. Seat, outputs and idle
// protocols may be absent; Missing reports those. Each failure after the connection is made goes
// through Disconnect, so nothing half open is left.
bool WaylandDisplay::Connect(std::string& error) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // The name is for the messages; wl_display_connect with null looks up the environment itself.
  name_ = name != nullptr && *name != '\0' ? name : "wayland-0";
  IgnoreBrokenPipes();
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    error = "cannot reach the Wayland display " + name_ + ": " + std::strerror(errno);
    return false;
  }
  xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  registry_ = wl_display_get_registry(display_);
  // Added before the round trips because the globals are announced during the first one. OnGlobal
  // binds them as they come, and the second trip brings the events those new objects send.
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then what the seat and the outputs say of themselves.
  if (!Roundtrip() || !Roundtrip()) {
    error = "the Wayland display " + name_ + " stopped answering";
    Disconnect();
    return false;
  }
  if (compositor_ == nullptr || shm_ == nullptr || wm_base_ == nullptr) {
    error = "the Wayland display " + name_ +
            " offers no wl_compositor, wl_shm or xdg_wm_base (xdg-shell) to show a picture";
    Disconnect();
    return false;
  }
  return true;
}

// Does nothing when not connected, so the destructor may follow an explicit call. Surfaces and
// other proxies made elsewhere on this connection must be gone before it.
void WaylandDisplay::Disconnect() {
  if (display_ == nullptr) return;
  // Every proxy goes before the connection: disconnecting frees none.
  if (keyboard_) wl_keyboard_destroy(keyboard_);
  if (pointer_) wl_pointer_destroy(pointer_);
  if (seat_) wl_seat_destroy(seat_);
  for (Output& output : outputs_) wl_output_destroy(output.output);
  outputs_.clear();
  if (idle_notifier_) ext_idle_notifier_v1_destroy(idle_notifier_);
  if (kde_idle_) org_kde_kwin_idle_destroy(kde_idle_);
  if (shortcuts_inhibit_) zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(shortcuts_inhibit_);
  if (wm_base_) xdg_wm_base_destroy(wm_base_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  keyboard_ = nullptr;
  pointer_ = nullptr;
  seat_ = nullptr;
  idle_notifier_ = nullptr;
  kde_idle_ = nullptr;
  shortcuts_inhibit_ = nullptr;
  wm_base_ = nullptr;
  shm_ = nullptr;
  compositor_ = nullptr;
  registry_ = nullptr;
  // The pointers are cleared as well as released, so that Press and OnModifiers find no keyboard
  // state afterwards.
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (xkb_) xkb_context_unref(xkb_);
  state_ = nullptr;
  keymap_ = nullptr;
  xkb_ = nullptr;
  wl_display_disconnect(display_);
  display_ = nullptr;
}

// Names what this compositor lacks, or returns an empty text. Either idle protocol is enough, and
// it matters only to a resident run. Several gaps are joined, as in "no idle protocol (...) and no
// output".
std::string WaylandDisplay::Missing(bool resident) const {
  std::vector<std::string> missing;
  if (seat_ == nullptr) missing.push_back("no seat (wl_seat: no keyboard to end the saver)");
  if (resident && idle_notifier_ == nullptr && kde_idle_ == nullptr) {
    missing.push_back("no idle protocol (ext-idle-notify-v1 or org_kde_kwin_idle)");
  }
  if (outputs_.empty()) missing.push_back("no output");
  std::string text;
  for (const std::string& part : missing) text += (text.empty() ? "" : " and ") + part;
  return text;
}

// A lost connection gives -1 too, which poll skips, so a dead socket does not wake a waiting loop
// again and again.
int WaylandDisplay::Fd() const {
  return display_ != nullptr && !lost_ ? wl_display_get_fd(display_) : -1;
}

bool WaylandDisplay::Flush() {
  if (display_ == nullptr || lost_) return false;
  // EAGAIN means the socket is full: the remaining requests stay queued for a later flush. Other
  // errors end the connection for good, as lost_ then turns away the calls that follow.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) lost_ = true;
  return !lost_;
}

// Runs the handlers for what has arrived and returns false once the connection is lost; true does
// not mean that there were events.
bool WaylandDisplay::ReadEvents() {
  if (display_ == nullptr || lost_) return false;
  // Prepare_read refuses while events are still queued, so these are dispatched first. Once it
  // succeeds, either read_events or cancel_read must follow, or other readers of the display would
  // wait for this one.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) {
      lost_ = true;
      return false;
    }
  }
  // Sent before looking at the socket, so that the compositor is not left waiting for requests
  // still held here.
  Flush();
  pollfd ready{wl_display_get_fd(display_), POLLIN, 0};
  // A timeout of 0 makes this a mere look. A hang-up also counts as ready, and the read then fails
  // and marks the connection lost.
  if (::poll(&ready, 1, 0) > 0) {
    if (wl_display_read_events(display_) < 0) lost_ = true;
  } else {
    wl_display_cancel_read(display_);
  }
  // Reading only queues the events; the listeners run here, and the requests they make go out with
  // the flush below.
  if (!lost_ && wl_display_dispatch_pending(display_) < 0) lost_ = true;
  if (!lost_) Flush();
  return !lost_;
}

// Blocks until the compositor has handled every request sent so far, running handlers meanwhile.
bool WaylandDisplay::Roundtrip() {
  if (display_ == nullptr || lost_) return false;
  if (wl_display_roundtrip(display_) < 0) lost_ = true;
  return !lost_;
}

// Called for each global at the start and again for those that appear later, such as a newly
// plugged output. Interfaces not matched here are ignored.
void WaylandDisplay::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                              const char* interface, uint32_t version) {
  auto* self = static_cast<WaylandDisplay*>(data);
  const std::string_view is(interface);
  if (is == wl_compositor_interface.name) {
    self->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (is == wl_shm_interface.name) {
    self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (is == xdg_wm_base_interface.name) {
    self->wm_base_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(self->wm_base_, &kWmBaseListener, self);
  } else if (is == wl_seat_interface.name && self->seat_ == nullptr) {
    // The first seat: a desktop has one.
    self->seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
    self->seat_name_ = name;
    wl_seat_add_listener(self->seat_, &kSeatListener, self);
  } else if (is == wl_output_interface.name) {
    self->AddOutput(name, version);
  } else if (is == ext_idle_notifier_v1_interface.name) {
    self->idle_notifier_ =
        Bind<ext_idle_notifier_v1>(registry, name, &ext_idle_notifier_v1_interface, version, 1);
  } else if (is == org_kde_kwin_idle_interface.name) {
    self->kde_idle_ =
        Bind<org_kde_kwin_idle>(registry, name, &org_kde_kwin_idle_interface, version, 1);
  } else if (is == zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) {
    self->shortcuts_inhibit_ = Bind<zwp_keyboard_shortcuts_inhibit_manager_v1>(
        registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, version, 1);
  }
}

// The label is a stand-by such as "output 7" until a name event replaces it.
void WaylandDisplay::AddOutput(uint32_t name, uint32_t version) {
  Output output;
  output.name = name;
  output.output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 4);
  output.label = "output " + std::to_string(name);
  // The listener gets the display rather than the Output, whose address changes when outputs_
  // grows; the handlers look the entry up by its wl_output.
  wl_output_add_listener(output.output, &kOutputListener, this);
  outputs_.push_back(output);
  if (outputs_changed) outputs_changed();
}

void WaylandDisplay::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* self = static_cast<WaylandDisplay*>(data);
  // Globals other than outputs are not found here and their removal is ignored.
  auto gone = std::ranges::find(self->outputs_, name, &Output::name);
  if (gone == self->outputs_.end()) return;
  wl_output* output = gone->output;
  // The entry leaves the list before the callback, so that whoever compares surfaces with the list
  // sees the output as gone, while the wl_output itself is still alive.
  self->outputs_.erase(gone);
  // Its surfaces go first, then the output object.
  if (self->outputs_changed) self->outputs_changed();
  // The release request exists only from a certain version on; on an older object it would be a
  // protocol error, so there only the local proxy is destroyed.
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

void WaylandDisplay::OnOutputName(void* data, wl_output* output, const char* name) {
  auto* self = static_cast<WaylandDisplay*>(data);
  for (Output& known : self->outputs_) {
    if (known.output == output) known.label = name;
  }
}

void WaylandDisplay::OnOutputMode(void* data, wl_output* output, uint32_t flags, int32_t width,
                                  int32_t height, int32_t) {
  // An output may list several modes; only the one in use gives its size.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* self = static_cast<WaylandDisplay*>(data);
  for (Output& known : self->outputs_) {
    if (known.output == output) {
      known.width = width;
      known.height = height;
    }
  }
}

void WaylandDisplay::OnSeatName(void*, wl_seat*, const char*) {}

// The event carries the full set of capabilities each time, so the handler compares it with what
// it holds and acts only on differences.
void WaylandDisplay::OnSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto* self = static_cast<WaylandDisplay*>(data);
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  // A keyboard that comes and goes (a virtual one, a hot-plugged one).
  if (keyboard && self->keyboard_ == nullptr) {
    self->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self);
  } else if (!keyboard && self->keyboard_ != nullptr) {
    wl_keyboard_release(self->keyboard_);
    self->keyboard_ = nullptr;
    // No release event can come from a keyboard that is gone, so its held key would repeat for
    // ever.
    self->repeat_next_us_ = kNoRepeat;
  }
  if (pointer && self->pointer_ == nullptr) {
    self->pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self->pointer_, &kPointerListener, self);
  } else if (!pointer && self->pointer_ != nullptr) {
    wl_pointer_release(self->pointer_);
    self->pointer_ = nullptr;
  }
}

void WaylandDisplay::OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd,
                              uint32_t size) {
  auto* self = static_cast<WaylandDisplay*>(data);
  // The descriptor is ours in every case and has to be closed even when the format is of no use.
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    ::close(fd);
    return;
  }
  void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (text == MAP_FAILED) return;
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(self->xkb_, static_cast<const char*>(text),
                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  ::munmap(text, size);
  // A keymap that does not compile leaves the former one in force.
  if (keymap == nullptr) return;
  if (self->state_) xkb_state_unref(self->state_);
  if (self->keymap_) xkb_keymap_unref(self->keymap_);
  self->keymap_ = keymap;
  // The new state starts with no modifiers held; OnModifiers fills it from the next event.
  self->state_ = xkb_state_new(keymap);
}

void WaylandDisplay::OnModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed,
                                 uint32_t latched, uint32_t locked, uint32_t group) {
  auto* self = static_cast<WaylandDisplay*>(data);
  // The compositor has already worked out the modifiers, so its masks are copied in rather than
  // derived from key presses. Its group goes in as the locked layout.
  if (self->state_) xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

void WaylandDisplay::OnRepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
  auto* self = static_cast<WaylandDisplay*>(data);
  // A rate of 0 turns repeating off, and negative values are treated likewise.
  self->repeat_rate_ = std::max(rate, 0);
  self->repeat_delay_ms_ = std::max(delay, 0);
}

void WaylandDisplay::OnKeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
  // The release of a key still held goes to another client after this, so repeating must end now.
  static_cast<WaylandDisplay*>(data)->repeat_next_us_ = kNoRepeat;
}

void WaylandDisplay::OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key,
                           uint32_t state) {
  auto* self = static_cast<WaylandDisplay*>(data);
  // The A key, evdev code 30, becomes keymap code 38.
  const uint32_t code = key + kEvdevOffset;
  if (state != kKeyPressed) {
    // Only the repeating key's release counts. With A held and then B pressed, B repeats, and
    // letting go of A does not stop it.
    if (code == self->repeat_key_) self->repeat_next_us_ = kNoRepeat;
    return;
  }
  self->Press(code);
  // A key that does not repeat, usually a modifier, leaves an earlier key's repeat running.
  if (self->keymap_ && self->repeat_rate_ > 0 && xkb_keymap_key_repeats(self->keymap_, code)) {
    self->repeat_key_ = code;
    // A delay of 600 ms puts the first repeat 600,000 microseconds from now.
    self->repeat_next_us_ = MonotonicMicros() + int64_t{self->repeat_delay_ms_} * 1000;
  }
}

// Compositors leave repeating to the client, so this has to be called regularly; it sends at most
// one press per call. The rate is checked again because it may have dropped to 0 since the key
// went down, and it is the divisor below.
void WaylandDisplay::RepeatKeys(int64_t now_us) {
  if (repeat_next_us_ == kNoRepeat || now_us < repeat_next_us_ || repeat_rate_ <= 0) return;
  Press(repeat_key_);
  // At 25 a second the step is 40,000 microseconds. A repeat due at 1,000,000 and handled at
  // 1,010,000 is followed by one at 1,040,000, so small delays do not add up. Handled at
  // 1,200,000, the next is due at once, and the others missed are dropped.
  repeat_next_us_ = std::max(repeat_next_us_ + 1'000'000 / repeat_rate_, now_us);
}

// Key presses and repeats both pass here. Without a compiled keymap there is nothing to look the
// code up in, and the press is dropped.
void WaylandDisplay::Press(uint32_t code) {
  if (state_ != nullptr && key_pressed) key_pressed(KeyPressOf(keymap_, state_, code));
}

// Only the enter event names the surface; motion and buttons belong to the one entered last and
// carry null. Positions are relative to that surface, turned from Wayland's fixed-point numbers
// into doubles.
void WaylandDisplay::OnPointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface,
                                    wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<WaylandDisplay*>(data);
  if (self->pointer) {
    self->pointer(
        {PointerEvent::Kind::kEnter, surface, wl_fixed_to_double(x), wl_fixed_to_double(y)});
  }
}

void WaylandDisplay::OnPointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x,
                                     wl_fixed_t y) {
  auto* self = static_cast<WaylandDisplay*>(data);
  if (self->pointer) {
    self->pointer(
        {PointerEvent::Kind::kMotion, nullptr, wl_fixed_to_double(x), wl_fixed_to_double(y)});
  }
}

void WaylandDisplay::OnPointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t,
                                     uint32_t state) {
  auto* self = static_cast<WaylandDisplay*>(data);
  // Releases are dropped, so one click gives one event. Its zeros are no position.
  if (self->pointer && state == kButtonPressed) {
    self->pointer({PointerEvent::Kind::kButton, nullptr, 0, 0});
  }
}

}  // namespace glw::hosts::wayland
