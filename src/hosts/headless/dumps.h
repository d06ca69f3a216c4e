// What the screen holds, written to files: the text grid, the graphics
// screen's attributes, and a PNG of what a person would see.
#pragma once

#include <cstdint>
#include <string>

namespace glw::platform {

// Each returns false with a message when the file cannot be written.
bool WriteCellDump(const std::string& path, int64_t time_of_day_micros, std::string& error);
bool WritePixelDump(const std::string& path, std::string& error);
bool WriteSnapshot(const std::string& path, std::string& error);

// "HH:MM:SS.cc" of a time of day.
std::string DumpTimeText(int64_t time_of_day_micros);

}  // namespace glw::platform
