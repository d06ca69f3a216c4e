// The platform options: every argument that starts with "--" (and the value
// after one that takes a value) is the platform's; the rest, joined with
// single blanks, is the program's command tail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/key_script.h"
#include "machine/backend.h"

namespace glw::platform {

struct PlatformOptions {
  std::string backend;  // the host asked for by name ("--headless"); empty: choose
  bool fullscreen = false;
  bool list_backends = false;
  int64_t start_time_micros = 12LL * 3600 * 1'000'000;
  CalendarDate date;
  int pace = 250;                      // run-loop turns a second; 0 for "max"
  std::vector<ScriptItem> key_script;  // --keys, parsed
  std::optional<int64_t> steps;
  double limit_seconds = 3600;
  std::string dump_cells, dump_pixels, snapshot;
  std::string record;  // an animated GIF of the run; empty: none
  int record_fps = 10;
};

// Returns false with a one-line message on an unknown option or a bad value.
// A host of the build is asked for as "--NAME".
bool ParsePlatformOptions(const std::vector<std::string>& args, PlatformOptions& options,
                          std::string& command_tail, std::string& error);

}  // namespace glw::platform
