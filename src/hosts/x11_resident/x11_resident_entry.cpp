// The X11 resident layer's registry entry, which needs none of its
// libraries: --pop-up asks the copy through its socket alone.
#include <cstdlib>

#include "hosts/registry.h"
#include "hosts/resident_services/resident_socket.h"

namespace glw::hosts::x11_resident {

extern const ResidentLayerEntry kResidentLayer_x11{
    .name = "x11",
    .serves_here = [] { return !WaylandSession(); },
    .not_here =
        "resident mode on a Wayland session needs the Wayland layer: through Xwayland the "
        "copy would see only the X11 programs' keys",
    .pop_up =
        [](int number) {
          const char* display = std::getenv("DISPLAY");
          return AskResidentCopyToPopUp(display != nullptr ? display : "", number);
        }};

}  // namespace glw::hosts::x11_resident
