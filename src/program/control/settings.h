// Loading and saving the settings record (program/state/settings_record.h)
// in GLWSETUP.BIN.
#pragma once

#include <string>

#include "program/state/settings_record.h"

namespace glw {

// Where the settings file lives: the current directory unless the platform
// names another (created at the first save). A saver drawing into another
// program's window reads the file but never changes it.
struct SettingsPlace {
  std::string directory;  // empty: the current directory
  bool read_only = false;
};
extern SettingsPlace g_settings_place;

// The settings file's path, as the user named it (before any link).
std::string SettingsFilePath();

enum class SettingsLoad {
  kReady = 0,
  kFormNeeded = 1,  // a first start, setup mode, or a stored time-out of 0
};

// Fills the record from GLWSETUP.BIN (or defaults), with the adjustments of
// loading, and says whether the settings form is to be shown. The program's
// own plain file of the wrong size is deleted; a link, a write-protected
// file or another user's file of the wrong size ends the run, left as it is.
SettingsLoad LoadSettings();
// Fills the record from a valid GLWSETUP.BIN, with the same adjustments, or
// with the defaults; shows nothing, deletes nothing.
void LoadSettingsQuietly();
// Writes the record to GLWSETUP.BIN: to a new file first, then renamed over
// the old one, so the file always holds either the old or the new record.
// A stored pattern this run could not show is written back as it was.
void SaveSettings();

}  // namespace glw
