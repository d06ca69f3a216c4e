// Display classification and the video state: the MonitorType numbers and
// the BIOS video mode with the number of text rows.
#pragma once

namespace glw::machine {

// MonitorType of the display (7 a colour display able to show the graphics
// screen, 3 colour text only, 1 monochrome text). Asks the host once.
int DetectMonitor();
void ResetDetectedMonitor();
// Whether a MonitorType is a colour display: 3, 5, 7, 9 or 10.
bool ColorMonitorType(int monitor_type);
// The current video mode and text rows: 18 and 30 on the graphics screen.
void GetVMode(int& mode, int& rows);

}  // namespace glw::machine
