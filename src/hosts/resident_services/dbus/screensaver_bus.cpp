// org.freedesktop.ScreenSaver and logind over sd-bus. sd-bus hands over one
// descriptor, its wanted poll events and its own time-out per connection,
// which drop straight into the resident copy's single poll(); its calls
// block with a time-out we set, which suits the two questions asked at the
// idle deadline. Nothing here runs unless a message arrives.
//
// Serving the name: it is requested in the queue and open to replacement,
// so that a desktop's saver started later takes it over (and the copy then
// leaves the idle pop-ups to it, as when the saver was there first), and
// the copy has it back when that saver leaves. The inhibitors are kept with
// their cookies and the unique bus name of the peer that asked; a cookie is
// released only by that peer, and all of a peer's cookies go when it leaves
// the bus (its NameOwnerChanged, the only ones listened to), since players
// killed in the middle of a film never say UnInhibit.
//
// One session bus often serves several X displays of one user (a local one,
// VNC, Xpra), each with its copy. The rule: the copy that owns the name
// serves it for all of them, and a player's inhibitor holds off the idle
// pop-ups of every display, as a desktop's inhibitors hold off all its
// screens. The owner tells the others its inhibitors (and simulated
// activity) over a small interface of ours, org.glimweft.Resident; the
// others wait in the name's queue, follow the owner's list, and the first of
// them takes the list over with the name when the owner goes. An owner that
// does not answer that interface is another program: a real screen saver.
#include "hosts/resident_services/screensaver_bus.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "hosts/services/host_clock.h"

namespace glw::hosts {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kPaths[] = {"/ScreenSaver", "/org/freedesktop/ScreenSaver"};
// What the copies of this program tell one another.
constexpr const char* kCopiesPath = "/org/glimweft/Resident";
constexpr const char* kCopiesInterface = "org.glimweft.Resident";
constexpr uint64_t kQuestionTimeoutUs = 500'000;
// A player holds one or two; the bounds keep a peer that asks in a loop
// from growing the list without end.
constexpr size_t kMostInhibitorsPerPeer = 64;
constexpr size_t kMostInhibitors = 1024;

struct Inhibitor {
  uint32_t cookie = 0;
  std::string peer;  // unique bus name, ":1.42"
};

// A peer that holds inhibitors with us, and the match that tells us when it
// leaves the bus.
struct Peer {
  std::string name;
  sd_bus_slot* departure = nullptr;
};

struct BusState {
  sd_bus* session = nullptr;
  sd_bus* system = nullptr;
  std::string own_name;  // our unique name
  bool serves_name = false;
  bool other_owns_name = false;           // a program that is not a copy of ours
  std::string owner;                      // the name's owner, when it is another copy
  sd_bus_slot* owner_question = nullptr;  // asking the owner for its inhibitors
  bool active = false;
  std::vector<Inhibitor> inhibitors;  // ours, or the owning copy's as it told us
  std::vector<Peer> peers;            // of our own inhibitors
  uint32_t last_cookie = 0;
  int64_t simulated_activity_us = 0;
};
BusState g_bus;

void TellOtherCopies();
int OnPeerLeft(sd_bus_message* signal, void*, sd_bus_error*);

// Listens for the peer's departure from its first inhibitor on. The match
// goes to the bus before the reply to the peer, so that it is in place
// before the peer could leave.
void WatchPeer(const std::string& name) {
  if (std::ranges::any_of(g_bus.peers, [&](const Peer& p) { return p.name == name; })) return;
  Peer peer{name, nullptr};
  const std::string match =
      "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
      "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
      name + "'";
  sd_bus_add_match_async(g_bus.session, &peer.departure, match.c_str(), OnPeerLeft, nullptr,
                         nullptr);
  g_bus.peers.push_back(std::move(peer));
}

// Forgets the peers that hold no inhibitor any more.
void ForgetIdlePeers() {
  std::erase_if(g_bus.peers, [](Peer& peer) {
    const bool holds = std::ranges::any_of(g_bus.inhibitors,
                                           [&](const Inhibitor& i) { return i.peer == peer.name; });
    if (!holds) sd_bus_slot_unref(peer.departure);
    return !holds;
  });
}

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
  WatchPeer(peer);
  TellOtherCopies();
  return sd_bus_reply_method_return(call, "u", g_bus.last_cookie);
}

int OnUnInhibit(sd_bus_message* call, void*, sd_bus_error*) {
  uint32_t cookie = 0;
  int r = sd_bus_message_read(call, "u", &cookie);
  if (r < 0) return r;
  const char* peer = sd_bus_message_get_sender(call);
  const size_t erased = std::erase_if(g_bus.inhibitors, [&](const Inhibitor& i) {
    return i.cookie == cookie && peer && i.peer == peer;
  });
  if (erased > 0) {
    ForgetIdlePeers();
    TellOtherCopies();
  }
  return sd_bus_reply_method_return(call, "");
}

int OnSimulateUserActivity(sd_bus_message* call, void*, sd_bus_error*) {
  g_bus.simulated_activity_us = MonotonicMicros();
  sd_bus_emit_signal(g_bus.session, kCopiesPath, kCopiesInterface, "UserActivity", "");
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

// ---- the copies of this program on one bus ----------------------------------

int AppendInhibitors(sd_bus_message* message) {
  int r = sd_bus_message_open_container(message, 'a', "(us)");
  for (const Inhibitor& i : g_bus.inhibitors) {
    if (r >= 0) r = sd_bus_message_append(message, "(us)", i.cookie, i.peer.c_str());
  }
  return r < 0 ? r : sd_bus_message_close_container(message);
}

int ReadInhibitors(sd_bus_message* message, std::vector<Inhibitor>& list) {
  list.clear();
  int r = sd_bus_message_enter_container(message, 'a', "(us)");
  uint32_t cookie = 0;
  const char* peer = nullptr;
  while (r > 0 && (r = sd_bus_message_read(message, "(us)", &cookie, &peer)) > 0) {
    list.push_back({cookie, peer});
  }
  return r < 0 ? r : sd_bus_message_exit_container(message);
}

int OnInhibitorsAsked(sd_bus_message* call, void*, sd_bus_error*) {
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(call, &reply);
  if (r >= 0) r = AppendInhibitors(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

const sd_bus_vtable kCopiesVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibitors", "", "a(us)", OnInhibitorsAsked, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("InhibitorsChanged", "a(us)", 0), SD_BUS_SIGNAL("UserActivity", "", 0),
    SD_BUS_VTABLE_END};

// The owner tells the copies that follow it.
void TellOtherCopies() {
  if (!g_bus.serves_name) return;
  sd_bus_message* signal = nullptr;
  if (sd_bus_message_new_signal(g_bus.session, &signal, kCopiesPath, kCopiesInterface,
                                "InhibitorsChanged") >= 0 &&
      AppendInhibitors(signal) >= 0) {
    sd_bus_send(g_bus.session, signal, nullptr);
  }
  sd_bus_message_unref(signal);
}

// What the owning copy says, heard by the copies that follow it.
int OnCopySignal(sd_bus_message* signal, void*, sd_bus_error*) {
  const char* sender = sd_bus_message_get_sender(signal);
  if (g_bus.serves_name || g_bus.owner.empty() || !sender || g_bus.owner != sender) return 0;
  if (sd_bus_message_is_signal(signal, kCopiesInterface, "UserActivity")) {
    g_bus.simulated_activity_us = MonotonicMicros();
  } else if (sd_bus_message_is_signal(signal, kCopiesInterface, "InhibitorsChanged")) {
    ReadInhibitors(signal, g_bus.inhibitors);
  }
  return 0;
}

// The owner's answer to "your inhibitors?": a copy of ours, whose list we
// follow, or a program that knows nothing of it, another screen saver.
int OnOwnerAnswer(sd_bus_message* reply, void*, sd_bus_error*) {
  g_bus.owner_question = sd_bus_slot_unref(g_bus.owner_question);
  if (g_bus.serves_name || g_bus.owner.empty()) return 0;
  if (sd_bus_message_is_method_error(reply, nullptr) ||
      ReadInhibitors(reply, g_bus.inhibitors) < 0) {
    g_bus.inhibitors.clear();
    g_bus.owner.clear();
    g_bus.other_owns_name = true;
  }
  return 0;
}

// Whether a peer is still on the bus, asked now.
bool StillOnTheBus(const std::string& name) {
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int has = 1;  // when nobody can say, it is kept
  if (sd_bus_call_method(g_bus.session, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                         name.c_str()) >= 0) {
    sd_bus_message_read(reply, "b", &has);
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  return has != 0;
}

// The name's owner changed (or is known for the first time): now ours, a
// copy of ours, another program, or nobody.
void OwnerIs(const std::string& owner) {
  g_bus.owner_question = sd_bus_slot_unref(g_bus.owner_question);
  const bool was_serving = g_bus.serves_name;
  g_bus.serves_name = !owner.empty() && owner == g_bus.own_name;
  g_bus.other_owns_name = false;
  g_bus.owner.clear();
  if (g_bus.serves_name) {
    if (was_serving) return;
    // Taken over from the copy that owned it: its inhibitors are ours now,
    // but for those of peers that left meanwhile (asked once the departures
    // are listened to).
    for (const Inhibitor& i : g_bus.inhibitors) {
      g_bus.last_cookie = std::max(g_bus.last_cookie, i.cookie);
      WatchPeer(i.peer);
    }
    for (const Peer& peer : g_bus.peers) {
      if (!StillOnTheBus(peer.name)) {
        std::erase_if(g_bus.inhibitors, [&](const Inhibitor& i) { return i.peer == peer.name; });
      }
    }
    ForgetIdlePeers();
    TellOtherCopies();
    return;
  }
  // Another owner's inhibitors are its own business, a copy's are asked for.
  g_bus.inhibitors.clear();
  ForgetIdlePeers();
  if (owner.empty()) return;
  g_bus.owner = owner;
  sd_bus_call_method_async(g_bus.session, &g_bus.owner_question, owner.c_str(), kCopiesPath,
                           kCopiesInterface, "Inhibitors", OnOwnerAnswer, nullptr, "");
}

void RequestName() {
  // In the queue and open to replacement: see the top of the file.
  int r =
      sd_bus_request_name(g_bus.session, kName, SD_BUS_NAME_QUEUE | SD_BUS_NAME_ALLOW_REPLACEMENT);
  if (r > 0) {
    OwnerIs(g_bus.own_name);
    return;
  }
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const char* owner = nullptr;
  if (sd_bus_call_method(g_bus.session, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetNameOwner", &error, &reply, "s", kName) >= 0 &&
      sd_bus_message_read(reply, "s", &owner) >= 0) {
    OwnerIs(owner);
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
}

// The saver's name changed hands.
int OnNameOwnerChanged(sd_bus_message* signal, void*, sd_bus_error*) {
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(signal, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  if (std::string_view(name) == kName) OwnerIs(new_owner);
  return 0;
}

// A peer that held inhibitors left the bus (its unique name lost its owner).
int OnPeerLeft(sd_bus_message* signal, void*, sd_bus_error*) {
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(signal, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  if (new_owner[0] != '\0' || !g_bus.serves_name) return 0;
  std::erase_if(g_bus.inhibitors, [&](const Inhibitor& i) { return i.peer == name; });
  ForgetIdlePeers();
  TellOtherCopies();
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
  const char* unique = nullptr;
  bool ready = sd_bus_get_unique_name(g_bus.session, &unique) >= 0;
  if (ready) g_bus.own_name = unique;
  // Only the saver's own name: every other NameOwnerChanged on the bus
  // (programs come and go by the hundred) would wake the copy for nothing.
  ready = ready &&
          sd_bus_add_match(g_bus.session, nullptr,
                           "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/"
                           "DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                           "arg0='org.freedesktop.ScreenSaver'",
                           OnNameOwnerChanged, nullptr) >= 0;
  ready = ready && sd_bus_match_signal(g_bus.session, nullptr, nullptr, kCopiesPath,
                                       kCopiesInterface, nullptr, OnCopySignal, nullptr) >= 0;
  for (const char* path : kPaths) {
    ready = ready && sd_bus_add_object_vtable(g_bus.session, nullptr, path, kInterface,
                                              kScreenSaverVtable, nullptr) >= 0;
  }
  ready = ready && sd_bus_add_object_vtable(g_bus.session, nullptr, kCopiesPath, kCopiesInterface,
                                            kCopiesVtable, nullptr) >= 0;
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
      g_bus.owner.clear();
      g_bus.owner_question = sd_bus_slot_unref(g_bus.owner_question);
      g_bus.inhibitors.clear();
      for (Peer& peer : g_bus.peers) sd_bus_slot_unref(peer.departure);
      g_bus.peers.clear();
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
  g_bus.owner_question = sd_bus_slot_unref(g_bus.owner_question);
  for (Peer& peer : g_bus.peers) sd_bus_slot_unref(peer.departure);
  g_bus.peers.clear();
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

}  // namespace glw::hosts
