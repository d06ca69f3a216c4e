/*
 * Answers display questions from two stores: the monitor number kept here after the host is asked,
 * and the mode and rows held in g_screen.
 */
#include "machine/video.h"

#include "machine/host.h"
#include "machine/screen.h"

namespace glw::machine {
namespace {
// 0 means not yet known, so a host answer of 0 is asked for again.
int detected_monitor = 0;
}

int DetectMonitor() {
  if (detected_monitor == 0) detected_monitor = TheHost().DetectMonitor();
  return detected_monitor;
}

void ResetDetectedMonitor() {
  detected_monitor = 0;
}

bool ColorMonitorType(int t) {
  return t == 3 || t == 5 || t == 7 || t == 9 || t == 10;
}

void GetVMode(int& mode, int& rows) {
  mode = g_screen.video_mode;
  rows = g_screen.rows;
}

}  // namespace glw::machine
