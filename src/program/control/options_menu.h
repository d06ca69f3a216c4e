// The options menu (F1, and setup mode) with its short-cut list, and the
// one-field settings form for the resident time-out.
#pragma once

namespace glw {

extern const char* const kSettingsFormTitle;
extern const char* const kSettingsFormSubtitle;
extern const char* const kTimeoutLabel;

// Shows the options menu until Esc; saves the settings unless resident.
void OptionsMenu();
// The framed list of the short-cut keys ("Short Cuts" in the menu).
void ShowShortCuts();
// Asks for TsrTimeout; a declined retry after a missing value sets QuitRequested.
void SettingsForm();

}  // namespace glw
