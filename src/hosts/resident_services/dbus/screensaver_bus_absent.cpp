// The build without a D-Bus library: no bus, nothing inhibits, the copy
// counts idle time by itself (and still reads the X server's saver state).
#include "hosts/resident_services/screensaver_bus.h"

namespace glw::hosts {

bool ScreenSaverBusBuilt() {
  return false;
}
void OpenScreenSaverBus() {}
void CloseScreenSaverBus() {}
int ScreenSaverBusPollFds(pollfd*, int) {
  return 0;
}
int64_t ScreenSaverBusDeadlineUs() {
  return -1;
}
void ProcessScreenSaverBus() {}
ScreenSaverBusView ScreenSaverBusState() {
  return {};
}
bool LogindBlocksIdle() {
  return false;
}
void AnnounceScreenSaverActive(bool) {}

}  // namespace glw::hosts
