// What the window host does about the X11 desktop as a whole.
//
// When the desktop's X connection is lost (the X server ended, or the
// window was killed with xkill): Xlib calls its I/O error handler, whose
// default ends the process with exit(), and the static destructors would
// then talk to the dead connection. Ours ends the process at once
// instead, with one line, after the hosts' last words (a resident copy's
// socket), restoring nothing that went with the display.
#pragma once

namespace glw::hosts::window {

// Status of a foreground run that lost its display: it did not end as the
// user asked, and its settings were not saved.
inline constexpr int kDisplayLostStatus = 1;

// Installs the handlers. A resident copy ends with status 0, as it does
// when the server goes while it waits. A request about a window that is
// already gone (another client destroyed it) is no reason to end.
void EndRunWhenDisplayIsLost(bool resident_copy);

// The input method reads the locale's Compose table (some 5,000 lines:
// about 10 ms) unless libX11 may keep its parsed copy, which it does only
// in a directory that exists: ~/.compose-cache or what XCOMPOSECACHE names.
// Where neither is there, this points XCOMPOSECACHE at the program's own
// cache directory ($XDG_CACHE_HOME/glimweft, made 0700), so that every start
// after the first reads the copy. Root is left alone: libX11 keeps no copy
// for root.
void KeepComposeTableCached();

}  // namespace glw::hosts::window
