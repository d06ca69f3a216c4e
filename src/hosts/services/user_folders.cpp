#include "hosts/services/user_folders.h"

#include <cstdlib>

namespace glw::hosts {

std::string UserSettingsFolder() {
  // A relative XDG_CONFIG_HOME is to be ignored, as if it were not set.
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home != nullptr && config_home[0] == '/')
    return std::string(config_home) + "/glimweft";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/glimweft";
  return "";
}

}  // namespace glw::hosts
