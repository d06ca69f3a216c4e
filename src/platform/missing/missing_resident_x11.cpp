// Stand-in for a build without the X11 resident layer: resident mode then
// reports that it cannot install.
#include "resident/x11_resident_factory.h"

namespace glw {

std::unique_ptr<ResidentLayer> MakeX11ResidentLayer() {
  return nullptr;
}

}  // namespace glw
