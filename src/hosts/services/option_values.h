// The values the command line's options take, read strictly: plain decimal
// digits where a number is asked for (no signs, blanks, exponents or
// hexadecimal, which strtol and strtod would let through), a time of day or
// a date only in its one written form.
#pragma once

#include <cstdint>
#include <string>

#include "machine/host.h"

namespace glw::hosts {

// A whole number of decimal digits within [low, high].
bool ParseWhole(const std::string& text, int64_t low, int64_t high, int64_t& value);
// HH:MM:SS or HH:MM:SS.cc, as microseconds since midnight.
bool ParseTimeOfDay(const std::string& text, int64_t& micros);
// MM-DD-YYYY, a day of the calendar.
bool ParseDate(const std::string& text, machine::CalendarDate& date);
// Seconds above 0 and at most 1e9, digits with at most one decimal point.
bool ParseSeconds(const std::string& text, double& seconds);
// A window id as X tools write it: hexadecimal with 0x, or decimal.
bool ParseWindowId(const std::string& text, uint64_t& id);

}  // namespace glw::hosts
