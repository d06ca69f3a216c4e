// The platform options: every argument that starts with "--" (and the value
// after one that takes a value) is the platform's, and so are the
// single-dash forms that screen-saver daemons pass ("-root", "-window-id")
// and the usual "-h" and "-V"; the rest, joined with single blanks, is the
// program's command tail.
//
// The options every host shares are parsed here; each host declares its own
// in its registry entry (OptionEntry), and giving one of them asks for that
// host (an option that several hosts declare asks for one of them). Two different hosts asked for,
// by name, by their options or by hack mode's -root / -window-id, are a usage error.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace glw::hosts {

struct PlatformOptions {
  std::string host;  // the host asked for ("--headless", or by its options); empty: choose
  // The hosts an option that several of them declare leaves to choose
  // from (--fullscreen: the window, the Wayland host); empty: any.
  std::vector<std::string> host_choices;
  // The command tail asks for resident mode (/T): set by the caller, for
  // the choice of host.
  bool resident = false;
  // --pop-up: ask the resident copy to pop up now, and end.
  bool pop_up = false;
  bool list_hosts = false;
  bool help = false;
  bool version = false;
  int pace = 250;  // run-loop turns a second; 0 for "max"
  // The settings file's directory (--settings-dir, else GLIMWEFT_DIR);
  // empty: the current directory.
  std::string settings_dir;
  std::string record;  // an animated GIF of the run; empty: none
  int record_fps = 10;
  // --force: an output replaces a file that is not a GIF (or PNG) too.
  bool force = false;
  // Hack mode: draw into a window another program owns (-root with
  // XSCREENSAVER_WINDOW, or -window-id); window_id 0 is the root window.
  bool foreign_window = false;
  uint64_t window_id = 0;
};

// One option of the command line.
struct OptionEntry {
  const char* name = "";        // "--steps"
  const char* value = nullptr;  // the value's name in --help ("N"); null: it takes none
  const char* help = "";        // one line for --help
  // Takes the option (and its value); false with a one-line reason, or
  // with none for "bad value for NAME: VALUE".
  bool (*apply)(PlatformOptions& options, const std::string& value, std::string& error) = nullptr;
};

// Returns false with a one-line message on an unknown option, a bad value
// or options that ask for two hosts. A host of the build is asked for as
// "--NAME".
bool ParsePlatformOptions(const std::vector<std::string>& args, PlatformOptions& options,
                          std::string& command_tail, std::string& error);

// What each exit status of the program means: the one list, which --help
// prints and the README and the man page give word for word (a test
// compares them).
struct ExitStatusMeaning {
  int status = 0;
  const char* meaning = "";
};
inline constexpr ExitStatusMeaning kExitStatuses[] = {
    {0,
     "a normal end: a key, a quit signal (SIGTERM, SIGINT, SIGHUP), a headless end or "
     "--steps; also /?, --help, --version, a resident copy installed or found already there, "
     "the end of a resident copy, and hack mode's end when its window goes (ended by a quit "
     "signal, hack mode dies of that signal instead, as savers do, and so does any run given "
     "a second one)"},
    {1,
     "a failure during the run: the settings file, a headless dump or snapshot, or the "
     "recording could not be read or written; the terminal could not be set up for drawing; "
     "the display went away from a run in the foreground; or resident mode failed with "
     "nothing installed"},
    {2,
     "nothing could be run: a usage error (an unknown option, a bad value, an output file "
     "that cannot be made or would replace another kind of file without --force, hack mode's "
     "window missing); no display or terminal to use (none, a terminal smaller than 40 x 12 "
     "or of an unknown type or one that cannot place the cursor, MonitorType 7 in a "
     "terminal); or resident mode refused here (no X11 display, a socket directory others "
     "could have prepared, Alt-T held by another program, or in a terminal: one line says "
     "which)"},
    {3,
     "a headless run reached its --limit (3600 virtual seconds unless given), as one does "
     "that waits in a dialog for a key its --keys never give: --steps counts only pattern "
     "steps"},
};

// The lines --help prints after the usage text: every option of the build,
// the shared ones first, then each host's, and the exit statuses.
std::vector<std::string> HelpLines();

}  // namespace glw::hosts
