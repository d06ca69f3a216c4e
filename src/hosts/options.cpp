/*
 * Parses the command line into the platform options, works out which hosts those options allow,
 * and builds the help text. An argument is tried as a word for the command tail, then as a host's
 * name, then as a shared option, and last as an option that hosts declare. Host names and host
 * options narrow one common request as the loop goes on, so two with no host in common are an
 * error. Checks that span several options, and the fall-backs to the environment, wait until all
 * arguments are read.
 */
#include "hosts/options.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "hosts/registry.h"
#include "hosts/services/option_values.h"

namespace glw::hosts {
namespace {

bool Pace(PlatformOptions& options, const std::string& value, std::string&) {
  int64_t pace = 0;
  // Zero stands for max and comes only from this word: a typed 0 is below the range and refused.
  if (value == "max") {
    options.pace = 0;
    return true;
  }
  if (!ParseWhole(value, 1, 1'000'000, pace)) return false;
  options.pace = static_cast<int>(pace);
  return true;
}

bool RecordFps(PlatformOptions& options, const std::string& value, std::string&) {
  int64_t fps = 0;
  if (!ParseWhole(value, 1, 50, fps)) return false;
  options.record_fps = static_cast<int>(fps);
  return true;
}

bool WindowId(PlatformOptions& options, const std::string& value, std::string&) {
  // Naming a window is enough to ask for hack mode; --root need not be given as well.
  options.foreign_window = true;
  return ParseWindowId(value, options.window_id);
}

// The options every host shares.
const OptionEntry kSharedOptions[] = {
    {"--help", nullptr, "this text (also -h)",
     [](PlatformOptions& o, const std::string&, std::string&) { return o.help = true; }},
    {"--version", nullptr, "the program's name and version (also -V)",
     [](PlatformOptions& o, const std::string&, std::string&) { return o.version = true; }},
    {"--list-hosts", nullptr, "the hosts of this build (--list-backends is the same)",
     [](PlatformOptions& o, const std::string&, std::string&) { return o.list_hosts = true; }},
    {"--pace", "N", "run-loop turns a second, 1 to 1000000 or max (default 250)", Pace},
    {"--settings-dir", "DIR", "the directory of GLWSETUP.BIN (else $GLIMWEFT_DIR, else here)",
     [](PlatformOptions& o, const std::string& v, std::string&) {
       o.settings_dir = v;
       return !v.empty();
     }},
    {"--record", "FILE.gif", "record what the screen shows as an animated GIF",
     [](PlatformOptions& o, const std::string& v, std::string&) {
       o.record = v;
       return !v.empty();
     }},
    {"--record-fps", "N", "the recording's frames a second, 1 to 50 (default 10)", RecordFps},
    {"--force", nullptr, "let --record and --snapshot replace a file that is not a GIF or PNG",
     [](PlatformOptions& o, const std::string&, std::string&) { return o.force = true; }},
    {"--root", nullptr,
     "hack mode: draw into $XSCREENSAVER_WINDOW, else the root window (also -root)",
     [](PlatformOptions& o, const std::string&, std::string&) { return o.foreign_window = true; }},
    {"--window-id", "ID", "hack mode: draw into the window ID (also -window-id)", WindowId},
    {"--pop-up", nullptr, "ask the resident copy on this desktop to pop up now, and end",
     [](PlatformOptions& o, const std::string&, std::string&) { return o.pop_up = true; }},
};
constexpr std::string_view kListHostsAlias = "--list-backends";

const OptionEntry* FindOption(std::span<const OptionEntry> entries, std::string_view name) {
  for (const OptionEntry& entry : entries) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// The single-dash forms that are the platform's.
std::string LongForm(const std::string& arg) {
  // One more dash gives the long form. Other single-dash words come back unchanged and end up in
  // the command tail.
  if (arg == "-root" || arg == "-window-id") return "-" + arg;
  if (arg == "-h") return "--help";
  if (arg == "-V") return "--version";
  if (arg == kListHostsAlias) return "--list-hosts";
  return arg;
}

// Who asked for which hosts, for the message when two disagree: each
// option narrows the hosts that may run (an option of one host to it, one
// that several declare to those).
struct HostRequest {
  std::vector<const HostEntry*> hosts;  // empty: none asked for yet
  std::string by;                       // the option that first asked
  bool Ask(const std::vector<const HostEntry*>& wanted, const std::string& option,
           std::string& error) {
    if (hosts.empty()) {
      hosts = wanted;
      by = option;
      return true;
    }
    // What is left keeps the order of the earlier list: A, B, C narrowed by C, B gives B, C. An
    // empty result is refused before it is stored, because an empty list means that nobody has
    // asked yet.
    std::vector<const HostEntry*> both;
    for (const HostEntry* host : hosts) {
      if (std::find(wanted.begin(), wanted.end(), host) != wanted.end()) both.push_back(host);
    }
    if (both.empty()) {
      error = by + " and " + option + " ask for different hosts (" + Names(hosts) + ", " +
              Names(wanted) + "); choose one";
      return false;
    }
    // The message's first name stays that of the first option, even when a later one did the
    // narrowing.
    hosts = both;
    return true;
  }
  bool Ask(const HostEntry* wanted, const std::string& option, std::string& error) {
    return Ask(std::vector<const HostEntry*>{wanted}, option, error);
  }
  // Null both when no host was asked for and when several are still possible.
  const HostEntry* One() const { return hosts.size() == 1 ? hosts.front() : nullptr; }
  static std::string Names(const std::vector<const HostEntry*>& list) {
    std::string names;
    for (const HostEntry* host : list)
      names += (names.empty() ? "" : " or ") + std::string(host->name);
    return names;
  }
};

// The first such host in registry order. With none in the build, hack mode leaves the request as
// it is.
const HostEntry* ForeignWindowHost() {
  for (const HostEntry* host : Hosts()) {
    if (host->draws_into_foreign_window) return host;
  }
  return nullptr;
}

}  // namespace

bool ParsePlatformOptions(const std::vector<std::string>& args, PlatformOptions& options,
                          std::string& command_tail, std::string& error) {
  command_tail.clear();
  // Host options may live outside `options`, as the headless host's do, so each host resets its
  // own. `options` itself is not cleared: it keeps what the caller put there.
  for (const HostEntry* host : Hosts()) {
    if (host->reset_options != nullptr) host->reset_options();
  }
  bool record_fps_given = false;
  HostRequest request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string arg = LongForm(args[i]);
    if (arg.rfind("--", 0) != 0) {
      if (!command_tail.empty()) command_tail += ' ';
      command_tail += arg;
      continue;
    }
    if (const HostEntry* named = FindHost(arg.substr(2))) {
      if (!request.Ask(named, arg, error)) return false;
      continue;
    }
    // A shared option, or the hosts that declare it, each with its own entry.
    std::vector<const HostEntry*> owners;
    std::vector<const OptionEntry*> entries;
    if (const OptionEntry* shared = FindOption(kSharedOptions, arg)) entries.push_back(shared);
    for (const HostEntry* host : Hosts()) {
      // Entries without an owner mean that the shared table matched, and the hosts are not
      // searched. Once a host has matched, the search goes on, since several may declare the same
      // option.
      if (!entries.empty() && owners.empty()) break;
      if (const OptionEntry* own = FindOption(host->options, arg)) {
        owners.push_back(host);
        entries.push_back(own);
      }
    }
    if (entries.empty()) {
      error = "unknown option " + ShortForMessage(arg) + "; try --help";
      return false;
    }
    std::string value;
    // The first entry decides for all of them whether a value follows, so hosts that declare the
    // same option must agree on that.
    if (entries.front()->value != nullptr) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      // The next argument is taken as it stands, even if it begins with dashes, and the loop then
      // skips it.
      value = args[++i];
    }
    for (const OptionEntry* entry : entries) {
      if (!entry->apply(options, value, error)) {
        if (error.empty()) error = "bad value for " + arg + ": " + ShortForMessage(value);
        return false;
      }
    }
    // A host's option also asks for that host: --keys counts as a request for the hosts that
    // declare it. Shared options have no owners and narrow nothing.
    if (!owners.empty() && !request.Ask(owners, arg, error)) return false;
    if (arg == "--record-fps") record_fps_given = true;
  }
  // Checked after the loop, so the two options may come in either order.
  if (record_fps_given && options.record.empty()) {
    error = "--record-fps needs --record (it is the recording's frame rate)";
    return false;
  }
  if (options.foreign_window) {
    const HostEntry* saver = ForeignWindowHost();
    if (saver != nullptr && !request.Ask(saver, "hack mode (-root, -window-id)", error)) {
      return false;
    }
  }
  // An ID from --window-id wins, as the environment is read only while the ID is still zero. An
  // unset or empty variable leaves it zero without an error.
  if (options.foreign_window && options.window_id == 0) {
    // xscreensaver and xsecurelock name their window in the environment.
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given != nullptr && *given != '\0' && !ParseWindowId(given, options.window_id)) {
      error = "bad value for XSCREENSAVER_WINDOW: " + ShortForMessage(given);
      return false;
    }
  }
  // --settings-dir refuses an empty value, so an empty string here means that the option was not
  // given.
  if (options.settings_dir.empty()) {
    const char* given = std::getenv("GLIMWEFT_DIR");
    if (given != nullptr) options.settings_dir = given;
  }
  // A single host left is named outright; several are passed on as choices, and with no request
  // neither field is touched.
  if (const HostEntry* one = request.One()) {
    options.host = one->name;
  } else {
    for (const HostEntry* host : request.hosts) options.host_choices.push_back(host->name);
  }
  // "max" is no pacing at all, and a virtual clock moves only by the pace.
  for (const HostEntry* host : request.hosts) {
    // Tests each host still possible, so one with a virtual clock among several is enough to
    // refuse max.
    if (options.pace == 0 && host->virtual_clock) {
      error = "bad value for --pace: max (" + std::string(host->name) + " runs need a number)";
      return false;
    }
  }
  return true;
}

std::vector<std::string> HelpLines() {
  std::vector<std::string> lines{""};
  auto add = [&](const OptionEntry& entry) {
    std::string left = std::string("  ") + entry.name;
    if (entry.value != nullptr) left += std::string(" ") + entry.value;
    // The help starts at column 28, or one blank after a longer left part: 30 characters are
    // padded to 31.
    left.resize(std::max<size_t>(left.size() + 1, 28), ' ');
    lines.push_back(left + entry.help);
  };
  lines.push_back("Platform options:");
  for (const OptionEntry& entry : kSharedOptions) add(entry);
  for (const HostEntry* host : Hosts()) {
    const std::string name = std::string("--") + host->name;
    add(OptionEntry{name.c_str(), nullptr, host->help});
    for (const OptionEntry& entry : host->options) add(entry);
  }
  lines.insert(lines.end(), {"", "Exit status:"});
  for (const ExitStatusMeaning& status : kExitStatuses) {
    // Cut at blanks to 80 columns, continued under the meaning.
    std::string line = "  " + std::to_string(status.status) + "  ";
    const size_t indent = line.size();
    std::string_view words = status.meaning;
    while (!words.empty()) {
      size_t end = words.size();
      if (line.size() + end > 79) {
        // Looks back for the last blank that fits. With an indent of 5 the search starts at index
        // 74, so the line ends at 79 columns at most.
        end = words.rfind(' ', 79 - line.size());
        // A first word too long for the line is not split: it runs on to the next blank or to the
        // end.
        if (end == std::string_view::npos || end == 0) end = words.find(' ');
        if (end == std::string_view::npos) end = words.size();
      }
      line += words.substr(0, end);
      lines.push_back(line);
      // Drops the blank at the cut as well; the minimum covers the last piece, which has none
      // after it.
      words.remove_prefix(std::min(words.size(), end + 1));
      line = std::string(indent, ' ');
    }
  }
  return lines;
}

}  // namespace glw::hosts
