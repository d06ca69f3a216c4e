#include "hosts/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hosts/registry.h"

namespace glw::platform {
namespace {

bool ParseWhole(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::strtoll(text.c_str(), nullptr, 10);
  return value >= low && value <= high;
}

bool ParseTime(const std::string& text, int64_t& micros) {
  int h = 0, m = 0, s = 0, c = 0;
  int consumed = 0;
  bool full = std::sscanf(text.c_str(), "%2d:%2d:%2d.%2d%n", &h, &m, &s, &c, &consumed) == 4 &&
              text.size() == 11 && consumed == 11;
  bool short_form = !full &&
                    std::sscanf(text.c_str(), "%2d:%2d:%2d%n", &h, &m, &s, &consumed) == 3 &&
                    text.size() == 8 && consumed == 8;
  if (!full && !short_form) return false;
  if (!short_form && (text[9] < '0' || text[10] < '0')) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || c < 0 || c > 99) return false;
  micros = ((int64_t{h} * 60 + m) * 60 + s) * 1'000'000 + int64_t{c} * 10'000;
  return true;
}

bool ParseDate(const std::string& text, CalendarDate& date) {
  int consumed = 0;
  if (text.size() != 10 ||
      std::sscanf(text.c_str(), "%2d-%2d-%4d%n", &date.month, &date.day, &date.year, &consumed) !=
          3 ||
      consumed != 10) {
    return false;
  }
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31 && date.year >= 0;
}

}  // namespace

bool ParseWindowId(const std::string& text, uint64_t& id) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
  for (char c : digits) {
    bool ok = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!ok) return false;
  }
  id = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  return id != 0 && id <= 0xFFFFFFFFu;
}

bool ParsePlatformOptions(const std::vector<std::string>& args, PlatformOptions& options,
                          std::string& command_tail, std::string& error) {
  command_tail.clear();
  bool pace_max = false;
  bool root = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // xscreensaver's single-dash switches are the same options.
    const std::string arg =
        (args[i] == "-root" || args[i] == "-window-id") ? "-" + args[i] : args[i];
    if (arg.rfind("--", 0) != 0) {
      if (!command_tail.empty()) command_tail += ' ';
      command_tail += arg;
      continue;
    }
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto bad = [&](const std::string& v) {
      error = "bad value for " + arg + ": " + v;
      return false;
    };
    std::string v;
    if (FindHost(arg.substr(2)) != nullptr) {
      options.backend = arg.substr(2);
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--root") {
      root = true;
    } else if (arg == "--window-id") {
      if (!value(v)) return false;
      if (!ParseWindowId(v, options.window_id)) return bad(v);
      options.foreign_window = true;
    } else if (arg == "--settings-dir") {
      if (!value(v)) return false;
      if (v.empty()) return bad(v);
      options.settings_dir = v;
    } else if (arg == "--list-backends") {
      options.list_backends = true;
    } else if (arg == "--start-time") {
      if (!value(v)) return false;
      if (!ParseTime(v, options.start_time_micros)) return bad(v);
    } else if (arg == "--date") {
      if (!value(v)) return false;
      if (!ParseDate(v, options.date)) return bad(v);
    } else if (arg == "--pace") {
      if (!value(v)) return false;
      int64_t pace = 0;
      if (v == "max") {
        pace_max = true;
        options.pace = 0;
      } else if (ParseWhole(v, 1, 1'000'000, pace)) {
        pace_max = false;
        options.pace = static_cast<int>(pace);
      } else {
        return bad(v);
      }
    } else if (arg == "--keys") {
      if (!value(v)) return false;
      if (!ParseKeyScript(v, options.key_script, error)) return false;
    } else if (arg == "--steps") {
      if (!value(v)) return false;
      int64_t steps = 0;
      if (!ParseWhole(v, 1, INT64_C(1'000'000'000'000), steps)) return bad(v);
      options.steps = steps;
    } else if (arg == "--limit") {
      if (!value(v)) return false;
      char* end = nullptr;
      double seconds = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e9) {
        return bad(v);
      }
      options.limit_seconds = seconds;
    } else if (arg == "--record-fps") {
      if (!value(v)) return false;
      int64_t fps = 0;
      if (!ParseWhole(v, 1, 50, fps)) return bad(v);
      options.record_fps = static_cast<int>(fps);
    } else if (arg == "--dump-cells" || arg == "--dump-pixels" || arg == "--snapshot" ||
               arg == "--record") {
      if (!value(v)) return false;
      if (v.empty()) return bad(v);
      (arg == "--dump-cells"    ? options.dump_cells
       : arg == "--dump-pixels" ? options.dump_pixels
       : arg == "--record"      ? options.record
                                : options.snapshot) = v;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (root && !options.foreign_window) {
    // xscreensaver and xsecurelock name their window in the environment.
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given != nullptr && *given != '\0' && !ParseWindowId(given, options.window_id)) {
      error = std::string("bad value for XSCREENSAVER_WINDOW: ") + given;
      return false;
    }
    options.foreign_window = true;
  }
  if (options.settings_dir.empty()) {
    const char* given = std::getenv("GLIMWEFT_DIR");
    if (given != nullptr) options.settings_dir = given;
  }
  // "max" is no pacing at all, and a virtual clock moves only by the pace.
  const HostEntry* asked = FindHost(options.backend);
  if (pace_max && asked != nullptr && asked->virtual_clock) {
    error = "bad value for --pace: max (" + std::string(asked->name) + " runs need a number)";
    return false;
  }
  return true;
}

}  // namespace glw::platform
