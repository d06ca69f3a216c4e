// The resident-support layer: the seven operations through which the program
// stays in the background, pops up on the hot key or after idle time, gives
// the screen back and unloads. Every status is an out-argument, 0 success.
//
// The operations are machine independent; what waiting, popping up and
// unloading mean on this machine is a ResidentLayer (resident_layer.h),
// chosen at the first call: the simulated one on the headless host,
// otherwise the desktop layer that the executable registered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace glw::machine {

class ResidentLayer;

// Pop-up reasons as SrPopDown reports them in its mask argument.
inline constexpr int16_t kPopUpHotKey = 6;
inline constexpr int16_t kPopUpIdle = 202;

// SrPopDown's statuses when it cannot install: no display to pop up on (the
// PC's "operating system too old"), and, on a desktop, a hot key that
// another program holds already.
inline constexpr int16_t kCannotInstall = 4;
inline constexpr int16_t kHotKeyTaken = 5;

struct ResidentState {
  std::shared_ptr<ResidentLayer> layer;  // chosen at the first operation
  bool layer_chosen = false;             // (the desktop may offer none)
  std::string id;                        // first 16 characters of the identification
  int16_t id_number = 0;
  bool keep_screens = false;  // a swap file was accepted
  bool mouse_counts = false;  // mouse buttons count as activity
  uint16_t timeout_ticks = 0;
  bool installed = false;
  int16_t hot_key_scan = 0;
  int16_t hot_key_mask = 0;
};
extern ResidentState g_resident;
void ResetResidentState();

void SrSetId(std::string_view id, int number, int16_t& status);
void SrSetSwapFile(std::string_view name, int16_t& status);
void SrEnableMouse();
// The idle time-out in clock ticks, an unsigned 16-bit count; 0 for none.
void SrSetTimeout(int ticks);
// First call installs and returns at the first pop-up; later calls pop down
// and return at the next. At a pop-up scan := the interrupted desktop's video
// mode and mask := the reason.
void SrPopDown(int16_t& scan, int16_t& mask, int16_t& status);
// Switches the screen model to a BIOS video mode (low byte): 0 to 3 and 7
// the text screen, 18 the graphics screen. Clears the screen.
void SrSetVideoMode(int mode);
// Ends the process with status 0; returns only with status 7 (refused).
void SrUnload(int16_t& status);

// After SrSetId or the installing SrPopDown failed: why resident mode was
// refused here, as one line for the shell (ResidentLayer::RefusalReason);
// empty when it simply failed.
std::string ResidentRefusalReason();

}  // namespace glw::machine
