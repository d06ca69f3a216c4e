// The user's own folders, as the XDG base directory rules place them.
#pragma once

#include <string>

namespace glw::hosts {

// The program's folder in the user's configuration home:
// $XDG_CONFIG_HOME/glimweft when that is an absolute path, else
// $HOME/.config/glimweft; empty when neither is known.
std::string UserSettingsFolder();

}  // namespace glw::hosts
