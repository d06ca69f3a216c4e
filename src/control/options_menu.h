// The options menu (F1, and setup mode) and the one-field settings form for
// the resident time-out.
#pragma once

namespace glw {

void OptionsMenu();
void SettingsForm();

}  // namespace glw
