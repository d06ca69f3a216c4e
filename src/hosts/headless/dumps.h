// What the screen holds, written to files: the text grid, the graphics
// screen's attributes, and a PNG of what a person would see. Each file is
// an output file (hosts/services/output_file.h): replaced whole, or not at
// all.
#pragma once

#include <cstdint>
#include <string>

namespace glw::hosts::headless {

// Each returns false with a message when the file cannot be written.
bool WriteCellDump(const std::string& path, int64_t time_of_day_micros, std::string& error);
bool WritePixelDump(const std::string& path, std::string& error);
// Without force, a file there that is not a PNG is refused.
bool WriteSnapshot(const std::string& path, bool force, std::string& error);

// "HH:MM:SS.cc" of a time of day.
std::string DumpTimeText(int64_t time_of_day_micros);

}  // namespace glw::hosts::headless
