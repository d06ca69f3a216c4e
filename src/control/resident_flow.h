// The resident flow: install, wait for Alt-T or the idle time-out, run the
// screen saver at each pop-up, give the screen back, unload on request.
#pragma once

namespace glw {

void RunResident();

}  // namespace glw
