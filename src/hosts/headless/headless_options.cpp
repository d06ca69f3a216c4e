/*
 * Fills one global options object from the headless host's command-line entries; the host factory
 * later copies it. Each callback parses its text straight into a field there and returns false for
 * a value it refuses, and none of them changes the shared platform options it is handed.
 */
#include "hosts/headless/headless_options.h"

#include "hosts/headless/png/png_file.h"
#include "hosts/services/option_values.h"

namespace glw::hosts::headless {

// Holds the defaults until an option changes it. The parser calls the registry entry's
// reset_options first, so an earlier command line leaves nothing behind.
HeadlessOptions g_headless_options;

namespace {

using Options = PlatformOptions;

bool Steps(Options&, const std::string& value, std::string&) {
  int64_t steps = 0;
  if (!ParseWhole(value, 1, INT64_C(1'000'000'000'000), steps)) return false;
  g_headless_options.steps = steps;
  return true;
}

// A file to write: any non-empty path.
template <std::string HeadlessOptions::*file>
bool File(Options&, const std::string& value, std::string&) {
  // An empty path is stored too, but the false return makes the parser stop with its bad-value
  // message.
  g_headless_options.*file = value;
  return !value.empty();
}

const OptionEntry kOptions[] = {
    {"--start-time", "HH:MM:SS.cc", "the virtual clock's time of day at the start",
     [](Options&, const std::string& v, std::string&) {
       return ParseTimeOfDay(v, g_headless_options.start_time_micros);
     }},
    {"--date", "MM-DD-YYYY", "the virtual calendar date",
     [](Options&, const std::string& v, std::string&) {
       return ParseDate(v, g_headless_options.date);
     }},
    {"--keys", "SCRIPT", "the scripted keyboard",
     [](Options&, const std::string& v, std::string& error) {
       return ParseKeyScript(v, g_headless_options.key_script, error);
     }},
    {"--steps", "N", "end after the N-th pattern step", Steps},
    {"--limit", "S", "end with status 3 after S seconds of the virtual clock",
     [](Options&, const std::string& v, std::string&) {
       return ParseSeconds(v, g_headless_options.limit_seconds);
     }},
    {"--dump-cells", "FILE", "write the text grid at the end", File<&HeadlessOptions::dump_cells>},
    {"--dump-pixels", "FILE", "write the graphics screen's attributes (PGM)",
     File<&HeadlessOptions::dump_pixels>},
    {"--snapshot", "FILE", "write a PNG of what a person would see",
     [](Options& options, const std::string& v, std::string& error) {
       // Refused while parsing, so the run never starts. The parser keeps this error text, since
       // it fills in its own only when the message is empty.
       if (PngWritable()) return File<&HeadlessOptions::snapshot>(options, v, error);
       error = "--snapshot: this build writes no PNG";
       return false;
     }},
};

}  // namespace

const std::span<const OptionEntry> kHeadlessOptions = kOptions;

}  // namespace glw::hosts::headless
