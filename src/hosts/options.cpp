#include "hosts/options.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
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

// Whether the text has the shape of the pattern, where '9' stands for any
// decimal digit and every other character for itself (no signs, no blanks).
bool HasShape(const std::string& text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

int Digits(const std::string& text, size_t at, size_t count) {
  return std::stoi(text.substr(at, count));
}

bool ParseTime(const std::string& text, int64_t& micros) {
  const bool full = HasShape(text, "99:99:99.99");
  if (!full && !HasShape(text, "99:99:99")) return false;
  int h = Digits(text, 0, 2), m = Digits(text, 3, 2), s = Digits(text, 6, 2);
  int c = full ? Digits(text, 9, 2) : 0;
  if (h > 23 || m > 59 || s > 59) return false;
  micros = ((int64_t{h} * 60 + m) * 60 + s) * 1'000'000 + int64_t{c} * 10'000;
  return true;
}

int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A date of the calendar, MM-DD-YYYY.
bool ParseDate(const std::string& text, CalendarDate& date) {
  if (!HasShape(text, "99-99-9999")) return false;
  date.month = Digits(text, 0, 2);
  date.day = Digits(text, 3, 2);
  date.year = Digits(text, 6, 4);
  return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= DaysInMonth(date.month, date.year);
}

// Seconds as plain decimal digits with at most one decimal point: no sign,
// no exponent, no hexadecimal, no blanks.
bool ParseSeconds(const std::string& text, double& seconds) {
  const auto digits =
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto points = std::count(text.begin(), text.end(), '.');
  if (digits == 0 || points > 1 || digits + points != static_cast<std::ptrdiff_t>(text.size())) {
    return false;
  }
  seconds = std::strtod(text.c_str(), nullptr);
  return seconds > 0 && seconds <= 1e9;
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
  bool record_fps_given = false;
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
      error = "bad value for " + arg + ": " + ShortForMessage(v);
      return false;
    };
    std::string v;
    if (FindHost(arg.substr(2)) != nullptr) {
      options.backend = arg.substr(2);
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--force") {
      options.force = true;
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
      if (!ParseSeconds(v, options.limit_seconds)) return bad(v);
    } else if (arg == "--record-fps") {
      if (!value(v)) return false;
      int64_t fps = 0;
      if (!ParseWhole(v, 1, 50, fps)) return bad(v);
      options.record_fps = static_cast<int>(fps);
      record_fps_given = true;
    } else if (arg == "--dump-cells" || arg == "--dump-pixels" || arg == "--snapshot" ||
               arg == "--record") {
      if (!value(v)) return false;
      if (v.empty()) return bad(v);
      (arg == "--dump-cells"    ? options.dump_cells
       : arg == "--dump-pixels" ? options.dump_pixels
       : arg == "--record"      ? options.record
                                : options.snapshot) = v;
    } else {
      error = "unknown option " + ShortForMessage(arg);
      return false;
    }
  }
  if (record_fps_given && options.record.empty()) {
    error = "--record-fps needs --record (it is the recording's frame rate)";
    return false;
  }
  if (root && !options.foreign_window) {
    // xscreensaver and xsecurelock name their window in the environment.
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given != nullptr && *given != '\0' && !ParseWindowId(given, options.window_id)) {
      error = "bad value for XSCREENSAVER_WINDOW: " + ShortForMessage(given);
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
