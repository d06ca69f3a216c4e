// The platform options: every argument that starts with "--" (and the value
// after one that takes a value) is the platform's, and so are the
// single-dash forms that screen-saver daemons pass ("-root", "-window-id");
// the rest, joined with single blanks, is the program's command tail.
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
  // --force: an output replaces a file that is not a GIF (or PNG) too.
  bool force = false;
  // The settings file's directory (--settings-dir, else GLIMWEFT_DIR);
  // empty: the current directory.
  std::string settings_dir;
  // Hack mode: draw into a window another program owns (-root with
  // XSCREENSAVER_WINDOW, or -window-id); window_id 0 is the root window.
  bool foreign_window = false;
  uint64_t window_id = 0;
};

// A window id as X tools write it: hexadecimal with 0x, or decimal.
bool ParseWindowId(const std::string& text, uint64_t& id);

// Returns false with a one-line message on an unknown option or a bad value.
// A host of the build is asked for as "--NAME".
bool ParsePlatformOptions(const std::vector<std::string>& args, PlatformOptions& options,
                          std::string& command_tail, std::string& error);

}  // namespace glw::platform
