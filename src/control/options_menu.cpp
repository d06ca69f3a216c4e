#include "control/options_menu.h"

namespace glw {

void OptionsMenu() {}   // arrives with the menus work
void SettingsForm() {}  // arrives with the menus work

}  // namespace glw
