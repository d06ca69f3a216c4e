/*
 * Checks the form of an option's text before converting it, so the library's number readers see
 * only digits and, for seconds, a decimal point. Ranges are tested after the conversion. The
 * result may therefore already be written when a function returns false, and counts only after
 * true.
 */
#include "hosts/services/option_values.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace glw::hosts {
namespace {

// Whether the text has the shape of the pattern, where '9' stands for any
// decimal digit and every other character for itself (no signs, no blanks).
bool HasShape(const std::string& text, std::string_view pattern) {
  // Equal lengths keep pattern[i] within bounds below.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

// The caller must have checked the shape first: std::stoi throws when it finds no digits.
int Digits(const std::string& text, size_t at, size_t count) {
  return std::stoi(text.substr(at, count));
}

int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool ParseWhole(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  // Eighteen digits always fit in int64_t, so strtoll cannot overflow; leading zeros count towards
  // the limit.
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::strtoll(text.c_str(), nullptr, 10);
  return value >= low && value <= high;
}

bool ParseTimeOfDay(const std::string& text, int64_t& micros) {
  const bool full = HasShape(text, "99:99:99.99");
  if (!full && !HasShape(text, "99:99:99")) return false;
  int h = Digits(text, 0, 2), m = Digits(text, 3, 2), s = Digits(text, 6, 2);
  int c = full ? Digits(text, 9, 2) : 0;
  if (h > 23 || m > 59 || s > 59) return false;
  // 01:02:03.04 is 3723 seconds and 4 hundredths, or 3,723,040,000 microseconds.
  micros = ((int64_t{h} * 60 + m) * 60 + s) * 1'000'000 + int64_t{c} * 10'000;
  return true;
}

// A date of the calendar, MM-DD-YYYY.
bool ParseDate(const std::string& text, machine::CalendarDate& date) {
  if (!HasShape(text, "99-99-9999")) return false;
  date.month = Digits(text, 0, 2);
  date.day = Digits(text, 3, 2);
  date.year = Digits(text, 6, 4);
  // The month is tested first because DaysInMonth uses it as an index.
  return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= DaysInMonth(date.month, date.year);
}

// Seconds as plain decimal digits with at most one decimal point: no sign,
// no exponent, no hexadecimal, no blanks.
bool ParseSeconds(const std::string& text, double& seconds) {
  const auto digits =
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto points = std::count(text.begin(), text.end(), '.');
  // If digits and points together make up the whole length, there is no other character in the
  // text.
  if (digits == 0 || points > 1 || digits + points != static_cast<std::ptrdiff_t>(text.size())) {
    return false;
  }
  seconds = std::strtod(text.c_str(), nullptr);
  return seconds > 0 && seconds <= 1e9;
}

bool ParseWindowId(const std::string& text, uint64_t& id) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // Eight hexadecimal digits fill 32 bits exactly; ten decimal digits can exceed them, which the
  // last test catches.
  if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
  for (char c : digits) {
    bool ok = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!ok) return false;
  }
  id = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  return id != 0 && id <= 0xFFFFFFFFu;
}

}  // namespace glw::hosts
