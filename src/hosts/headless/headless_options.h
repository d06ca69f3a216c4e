// The headless host's own options: the virtual clock's start, the scripted
// keyboard, the ends of a run and the files it writes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/headless/key_script.h"
#include "hosts/options.h"
#include "machine/host.h"

namespace glw::hosts::headless {

struct HeadlessOptions {
  int pace = 250;      // run-loop turns a second (the shared --pace)
  bool force = false;  // the snapshot may replace a file that is not a PNG (the shared --force)
  int64_t start_time_micros = 12LL * 3600 * 1'000'000;
  machine::CalendarDate date;
  std::vector<ScriptItem> key_script;  // --keys, parsed
  std::optional<int64_t> steps;
  double limit_seconds = 3600;
  std::string dump_cells, dump_pixels, snapshot;
};

// What the command line gave (the shared --pace and --force are copied in
// when the host is made).
extern HeadlessOptions g_headless_options;
extern const std::span<const OptionEntry> kHeadlessOptions;

}  // namespace glw::hosts::headless
