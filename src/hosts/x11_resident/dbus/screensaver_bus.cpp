// org.freedesktop.ScreenSaver and logind over sd-bus. sd-bus hands over one
// descriptor, its wanted poll events and its own time-out per connection,
// which drop straight into the resident copy's single poll(); its calls
// block with a time-out we set, which suits the two questions asked at the
// idle deadline. Nothing here runs unless a message arrives.
//
// Serving the name: it is requested without queueing and without replacing
// anybody (a desktop's saver, if one runs, keeps it). The inhibitors are kept
// with their cookies and the unique bus name of the peer that asked; a
// cookie is released only by that peer, and all of a peer's cookies go when
// it leaves the bus (NameOwnerChanged), since players killed in the middle
// of a film never say UnInhibit. When the owner of the name leaves, the copy
// takes the name itself.
#include "hosts/x11_resident/screensaver_bus.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "hosts/services/host_clock.h"

namespace glw {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kPaths[] = {"/ScreenSaver", "/org/freedesktop/ScreenSaver"};
constexpr uint64_t kQuestionTimeoutUs = 500'000;
// A player holds one or two; the bounds keep a peer that asks in a loop
// from growing the list without end.
constexpr size_t kMostInhibitorsPerPeer = 64;
constexpr size_t kMostInhibitors = 1024;

struct Inhibitor {
  uint32_t cookie = 0;
  std::string peer;  // unique bus name, ":1.42"
};

struct BusState {
  sd_bus* session = nullptr;
  sd_bus* system = nullptr;
  bool serves_name = false;
  bool other_owns_name = false;
  bool name_freed = false;  // its owner left: ask for it after this round
  bool active = false;
  std::vector<Inhibitor> inhibitors;
  uint32_t last_cookie = 0;
  int64_t simulated_activity_us = 0;
};
BusState g_bus;

int OnInhibit(sd_bus_message* call, void*, sd_bus_error*) {
  const char* application = nullptr;
  const char* reason = nullptr;
  int r = sd_bus_message_read(call, "ss", &application, &reason);
  if (r < 0) return r;
  const char* peer = sd_bus_message_get_sender(call);
  if (!peer) return -EINVAL;
  auto held_by_peer =
      std::ranges::count_if(g_bus.inhibitors, [&](const Inhibitor& i) { return i.peer == peer; });
  if (static_cast<size_t>(held_by_peer) >= kMostInhibitorsPerPeer ||
      g_bus.inhibitors.size() >= kMostInhibitors) {
    return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_LIMITS_EXCEEDED,
                                      "too many inhibitors held");
  }
  // Cookies count on past a wrap, never 0 nor one still held.
  auto held = [](uint32_t cookie) {
    return std::ranges::any_of(g_bus.inhibitors,
                               [&](const Inhibitor& i) { return i.cookie == cookie; });
  };
  do ++g_bus.last_cookie;
  while (g_bus.last_cookie == 0 || held(g_bus.last_cookie));
  g_bus.inhibitors.push_back({g_bus.last_cookie, peer});
  return sd_bus_reply_method_return(call, "u", g_bus.last_cookie);
}

int OnUnInhibit(sd_bus_message* call, void*, sd_bus_error*) {
  uint32_t cookie = 0;
  int r = sd_bus_message_read(call, "u", &cookie);
  if (r < 0) return r;
  const char* peer = sd_bus_message_get_sender(call);
  std::erase_if(g_bus.inhibitors,
                [&](const Inhibitor& i) { return i.cookie == cookie && peer && i.peer == peer; });
  return sd_bus_reply_method_return(call, "");
}

int OnSimulateUserActivity(sd_bus_message* call, void*, sd_bus_error*) {
  g_bus.simulated_activity_us = platform::MonotonicMicros();
  return sd_bus_reply_method_return(call, "");
}

int OnGetActive(sd_bus_message* call, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "b", static_cast<int>(g_bus.active));
}

int OnGetActiveTime(sd_bus_message* call, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "u", 0u);
}

const sd_bus_vtable kScreenSaverVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", OnUnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SimulateUserActivity", "", "", OnSimulateUserActivity,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActive", "", "b", OnGetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActiveTime", "", "u", OnGetActiveTime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ActiveChanged", "b", 0),
    SD_BUS_VTABLE_END};

void RequestName() {
  int r = sd_bus_request_name(g_bus.session, kName, 0);  // no queue, no replacing
  g_bus.serves_name = r >= 0;
  g_bus.other_owns_name = r == -EEXIST;
}

// A peer left the bus (its unique name lost its owner), or the saver's name
// changed hands.
int OnNameOwnerChanged(sd_bus_message* signal, void*, sd_bus_error*) {
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(signal, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  bool gone = new_owner[0] == '\0';
  if (name[0] == ':' && gone) {
    std::erase_if(g_bus.inhibitors, [&](const Inhibitor& i) { return i.peer == name; });
  } else if (std::string_view(name) == kName && !g_bus.serves_name) {
    g_bus.other_owns_name = !gone;
    g_bus.name_freed = gone;
  }
  return 0;
}

void Drop(sd_bus*& bus) {
  if (bus) sd_bus_flush_close_unref(bus);
  bus = nullptr;
}

void OpenSession() {
  if (sd_bus_open_user(&g_bus.session) < 0) {
    g_bus.session = nullptr;
    return;
  }
  bool ready = sd_bus_match_signal(g_bus.session, nullptr, "org.freedesktop.DBus",
                                   "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameOwnerChanged", OnNameOwnerChanged, nullptr) >= 0;
  for (const char* path : kPaths) {
    ready = ready && sd_bus_add_object_vtable(g_bus.session, nullptr, path, kInterface,
                                              kScreenSaverVtable, nullptr) >= 0;
  }
  if (!ready) {
    Drop(g_bus.session);
    return;
  }
  RequestName();
}

void Process(sd_bus*& bus) {
  if (!bus) return;
  int r = 0;
  while ((r = sd_bus_process(bus, nullptr)) > 0) {
  }
  if (r < 0) {
    // The bus went away; whatever it told us went with it.
    if (bus == g_bus.session) {
      g_bus.serves_name = g_bus.other_owns_name = false;
      g_bus.inhibitors.clear();
    }
    Drop(bus);
  }
}

}  // namespace

bool ScreenSaverBusBuilt() {
  return true;
}

void OpenScreenSaverBus() {
  CloseScreenSaverBus();
  OpenSession();
  if (sd_bus_open_system(&g_bus.system) < 0) g_bus.system = nullptr;
  if (g_bus.system) sd_bus_set_method_call_timeout(g_bus.system, kQuestionTimeoutUs);
}

void CloseScreenSaverBus() {
  Drop(g_bus.session);
  Drop(g_bus.system);
  g_bus = BusState{};
}

int ScreenSaverBusPollFds(pollfd* fds, int room) {
  int count = 0;
  for (sd_bus* bus : {g_bus.session, g_bus.system}) {
    if (!bus || count >= room) continue;
    int events = sd_bus_get_events(bus);
    fds[count++] = {sd_bus_get_fd(bus), static_cast<short>(events < 0 ? POLLIN : events), 0};
  }
  return count;
}

int64_t ScreenSaverBusDeadlineUs() {
  int64_t deadline = -1;
  for (sd_bus* bus : {g_bus.session, g_bus.system}) {
    uint64_t at = UINT64_MAX;
    if (!bus || sd_bus_get_timeout(bus, &at) < 0 || at == UINT64_MAX) continue;
    int64_t us = static_cast<int64_t>(at);
    if (deadline < 0 || us < deadline) deadline = us;
  }
  return deadline;
}

void ProcessScreenSaverBus() {
  Process(g_bus.session);
  Process(g_bus.system);
  if (g_bus.name_freed && g_bus.session) {
    g_bus.name_freed = false;
    RequestName();
  }
}

ScreenSaverBusView ScreenSaverBusState() {
  return {.serves_name = g_bus.serves_name,
          .other_saver_owns_name = g_bus.other_owns_name,
          .inhibitors = static_cast<int>(g_bus.inhibitors.size()),
          .simulated_activity_us = g_bus.simulated_activity_us};
}

bool LogindBlocksIdle() {
  if (!g_bus.system) return false;
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const char* blocked = nullptr;
  bool idle = false;
  // Asked without starting logind: where it is not running, nothing blocks.
  if (sd_bus_message_new_method_call(g_bus.system, &call, "org.freedesktop.login1",
                                     "/org/freedesktop/login1", "org.freedesktop.DBus.Properties",
                                     "Get") >= 0 &&
      sd_bus_message_set_auto_start(call, 0) >= 0 &&
      sd_bus_message_append(call, "ss", "org.freedesktop.login1.Manager", "BlockInhibited") >= 0 &&
      sd_bus_call(g_bus.system, call, kQuestionTimeoutUs, &error, &reply) >= 0 &&
      sd_bus_message_read(reply, "v", "s", &blocked) >= 0 && blocked) {
    // A colon-separated list: "shutdown:sleep:idle".
    std::string_view list = blocked;
    while (!list.empty() && !idle) {
      size_t colon = list.find(':');
      idle = list.substr(0, colon) == "idle";
      list = colon == std::string_view::npos ? "" : list.substr(colon + 1);
    }
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  return idle;
}

void AnnounceScreenSaverActive(bool active) {
  g_bus.active = active;
  if (!g_bus.serves_name) return;
  for (const char* path : kPaths) {
    sd_bus_emit_signal(g_bus.session, path, kInterface, "ActiveChanged", "b",
                       static_cast<int>(active));
  }
  sd_bus_flush(g_bus.session);
}

}  // namespace glw
