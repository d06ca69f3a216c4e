// What the resident operations need from the machine: finding another
// resident copy, going into the background, waiting for a pop-up, popping
// down and ending. Two layers exist, each in the library of what it needs:
// the simulated one of the headless host and the X11 one. The executable
// (or a test) registers the one that fits its host with
// RegisterResidentLayer; the core never refers to either.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/host.h"

namespace glw::machine {

class ResidentLayer {
 public:
  virtual ~ResidentLayer() = default;
  // 1 when a copy answering to the number is resident, 0 when none is, any
  // other value a failure.
  virtual int16_t FindResidentCopy(int number) = 0;
  // Goes into the background; 0, or the status that SrPopDown reports.
  virtual int16_t Install(int number, int16_t scan, int16_t mask) = 0;
  // Waits until the hot key (when one was given), or until the idle count
  // reaches timeout_ticks (when not 0), then pops up; returns the reason.
  virtual int16_t WaitForPopUp(uint16_t timeout_ticks, bool mouse_counts) = 0;
  // Gives the screen back to the desktop.
  virtual void PopDown() = 0;
  // Ends the process with status 0; returns only with the refusal status.
  virtual int16_t Unload() = 0;
  // Why the last FindResidentCopy or Install that failed was refused here
  // (an unsafe socket directory, a hot key another program holds), as one
  // line for the shell; empty when it simply failed.
  virtual std::string RefusalReason() const { return {}; }
};

// The layer's factory; it returns null when it cannot work here (no X11
// display), and then SrPopDown cannot install (status 4).
using ResidentLayerFactory = std::unique_ptr<ResidentLayer> (*)();
void RegisterResidentLayer(ResidentLayerFactory factory);

// Tests: the layer the next operations use, instead of choosing one.
void UseResidentLayer(std::shared_ptr<ResidentLayer> layer);

}  // namespace glw::machine
