// A stand-in for the desktop's programs in the Wayland tests: one window
// (app_id glw-desktop) filled with a colour, which the compositor gives the
// keyboard focus; with "inhibit" it also holds the idle-inhibit protocol on
// its surface, as a video player does. Prints "ready" once its first frame
// is shown, and runs until a signal ends it. "move DX DY" and "click" are a
// mouse instead (wlroots' virtual pointer), which moves or clicks and ends.
//   wayland_test_client window|inhibit [0xRRGGBB]
//   wayland_test_client move DX DY | click
#include <idle-inhibit-unstable-v1-client-protocol.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The protocol objects stay null until OnGlobal binds them, so a null pointer after the first
// roundtrip means that the compositor does not offer that interface. The size holds until a
// configure event brings another.
struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  zwp_idle_inhibit_manager_v1* inhibit = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
  wl_surface* surface = nullptr;
  int width = 400, height = 300;
  bool configured = false;
  uint32_t colour = 0x336699;
};

// Set by the signal handlers and by the window's close event; the main loop looks at it between
// polls. This type may be written from a handler.
volatile std::sig_atomic_t g_stop = 0;

// Runs once for each global the compositor announces and ignores the interfaces it does not know.
// The last number of each bind is the version asked for: wl_compositor needs 4, since Paint uses
// wl_surface_damage_buffer, which came with that version.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* c = static_cast<Client*>(data);
  const std::string is = interface;
  if (is == wl_compositor_interface.name) {
    c->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (is == wl_shm_interface.name) {
    c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (is == xdg_wm_base_interface.name) {
    c->wm_base =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (is == zwlr_virtual_pointer_manager_v1_interface.name) {
    c->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (is == zwp_idle_inhibit_manager_v1_interface.name) {
    c->inhibit = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
  }
}

// Fills a new shared buffer of the current size and shows it. It runs on each configure event, so
// a resized window gets a buffer that fits.
void Paint(Client& c) {
  const int stride = c.width * 4;
  const size_t bytes = static_cast<size_t>(stride) * c.height;
  int fd = memfd_create("glw-test-client", MFD_CLOEXEC);
  // A new memfd has length zero; it must be given its size before the mapping is written and the
  // pool made from it.
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) std::exit(1);
  auto* pixels =
      static_cast<uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  // Four bytes make a pixel. The XRGB format ignores the top byte, so 0x336699 is stored as
  // 0xFF336699.
  for (size_t i = 0; i < bytes / 4; ++i) pixels[i] = 0xFF000000u | c.colour;
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<int32_t>(bytes));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, c.width, c.height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and the descriptor was duplicated for sending, so
  // pool, descriptor and mapping can all go before the compositor reads the pixels.
  wl_shm_pool_destroy(pool);
  close(fd);
  munmap(pixels, bytes);
  wl_surface_attach(c.surface, buffer, 0, 0);
  wl_surface_damage_buffer(c.surface, 0, 0, c.width, c.height);
  // Attach and damage are only pending state; the commit applies them together.
  wl_surface_commit(c.surface);
}

// The mouse: a virtual pointer that the seat gains, given a moment for its
// clients to take up the pointer before it moves or clicks.
int Mouse(wl_display* display, Client& c, bool click, double dx, double dy) {
  if (!c.pointers) {
    std::fprintf(stderr, "the compositor offers no virtual pointer\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c.pointers, nullptr);
  // The roundtrip sends the request and waits until it is handled. Without it the request would
  // sit in the client's own queue during the sleep.
  wl_display_roundtrip(display);
  usleep(300'000);
  constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT
  // Press and release go in separate frames, as two events a millisecond apart by their time
  // stamps. The frame after the branch closes the release or the motion.
  if (click) {
    zwlr_virtual_pointer_v1_button(pointer, 0, kLeftButton, 1);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, 1, kLeftButton, 0);
  } else {
    zwlr_virtual_pointer_v1_motion(pointer, 0, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
  }
  zwlr_virtual_pointer_v1_frame(pointer);
  // The events must reach the compositor, and its clients get time to act, before the pointer is
  // destroyed.
  wl_display_roundtrip(display);
  usleep(300'000);
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool inhibit = argc > 1 && std::strcmp(argv[1], "inhibit") == 0;
  Client c;
  // For a mouse command the second argument is a distance, so this empty branch keeps it from
  // being read as a colour.
  if (argc > 2 && !inhibit && std::strcmp(argv[1], "window") != 0) {
  } else if (argc > 2) {
    // Base 0 takes the prefix into account: 0x336699 is read as hexadecimal, plain digits as
    // decimal.
    c.colour = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
  }
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  std::signal(SIGINT, [](int) { g_stop = 1; });
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener kRegistry = {
      .global = OnGlobal, .global_remove = [](void*, wl_registry*, uint32_t) {}};
  wl_registry_add_listener(registry, &kRegistry, &c);
  // The listener has to be in place first: during this roundtrip the globals arrive and OnGlobal
  // fills c.
  wl_display_roundtrip(display);
  const std::string mode = argc > 1 ? argv[1] : "window";
  // The mouse commands leave before the check below, as they need the pointer manager and no
  // window.
  if (mode == "click") return Mouse(display, c, true, 0, 0);
  if (mode == "move") {
    return Mouse(display, c, false, argc > 2 ? std::atof(argv[2]) : 0,
                 argc > 3 ? std::atof(argv[3]) : 0);
  }
  if (!c.compositor || !c.shm || !c.wm_base || (inhibit && !c.inhibit)) {
    std::fprintf(stderr, "the compositor lacks what the test client needs\n");
    return 1;
  }
  static const xdg_wm_base_listener kBase = {
      .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};
  // A compositor may treat a client that leaves its pings unanswered as hung.
  xdg_wm_base_add_listener(c.wm_base, &kBase, nullptr);
  c.surface = wl_compositor_create_surface(c.compositor);
  xdg_surface* xdg = xdg_wm_base_get_xdg_surface(c.wm_base, c.surface);
  static const xdg_surface_listener kSurface = {
      .configure = [](void* data, xdg_surface* s, uint32_t serial) {
        // The acknowledgement must precede the commit in Paint, so that the new frame counts as
        // the answer to this configure. The toplevel's configure arrives before this one, and
        // Paint already sees the new size.
        xdg_surface_ack_configure(s, serial);
        auto* client = static_cast<Client*>(data);
        client->configured = true;
        Paint(*client);
      }};
  xdg_surface_add_listener(xdg, &kSurface, &c);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
  static const xdg_toplevel_listener kToplevel = {
      .configure =
          [](void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
            auto* client = static_cast<Client*>(data);
            // A size of zero leaves the choice to the client, which then keeps the size it has, at
            // first 400 by 300.
            if (w > 0 && h > 0) {
              client->width = w;
              client->height = h;
            }
          },
      .close = [](void*, xdg_toplevel*) { g_stop = 1; },
      .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
      .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {}};
  xdg_toplevel_add_listener(toplevel, &kToplevel, &c);
  xdg_toplevel_set_app_id(toplevel, "glw-desktop");
  xdg_toplevel_set_title(toplevel, "glw-desktop");
  if (inhibit) zwp_idle_inhibit_manager_v1_create_inhibitor(c.inhibit, c.surface);
  // This first commit carries no buffer, as xdg-shell demands: it asks for the configure event,
  // and only then may Paint attach one.
  wl_surface_commit(c.surface);
  while (!c.configured && wl_display_dispatch(display) >= 0) {
  }
  // Returns once the compositor has processed the commit made by Paint, so "ready" is not printed
  // ahead of it.
  wl_display_roundtrip(display);
  std::printf("ready\n");
  // Into a pipe stdout is fully buffered, and the reader would wait for the line until the program
  // ended.
  std::fflush(stdout);
  while (!g_stop) {
    // Callbacks only queue their requests, such as a pong. They must be sent before poll sleeps,
    // for poll itself sends nothing.
    wl_display_flush(display);
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    // The 200 ms limit bounds the wait before g_stop is looked at again. Dispatch would block
    // without input, so it runs only when poll reports something; a failure there means a lost
    // connection and ends the loop.
    if (poll(&fd, 1, 200) > 0 && wl_display_dispatch(display) < 0) break;
  }
  wl_display_disconnect(display);
  return 0;
}
