#include "control/resident_flow.h"

#include "control/run_loop.h"
#include "control/settings.h"
#include "display/drawing_state.h"

namespace glw {

// Until resident support arrives, "/T" runs once in the foreground.
void RunResident() {
  g_settings.ResidentMode = 0;
  RunScreenSaver();
  SaveSettings();
  ExitWipe();
}

}  // namespace glw
