// The seam between the program and the machine it runs on. The program sees
// one display (the screen model of screen.h, which the host presents),
// one keyboard queue, one clock and one speaker; a host provides them.
// Hosts: headless (virtual clock, scripted keys), window, terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace glw::machine {

// One key as the keyboard queue holds it: one character, or a zero byte and
// a scan code for an extended key.
struct KeyText {
  uint8_t length = 0;
  uint8_t bytes[2] = {0, 0};
  static constexpr KeyText Char(uint8_t c) { return KeyText{1, {c, 0}}; }
  static constexpr KeyText Extended(uint8_t scan) { return KeyText{2, {0, scan}}; }
  bool operator==(const KeyText& o) const {
    return length == o.length && (length < 1 || bytes[0] == o.bytes[0]) &&
           (length < 2 || bytes[1] == o.bytes[1]);
  }
};

struct CalendarDate {
  int month = 1;
  int day = 1;
  int year = 2000;
};

inline constexpr int64_t kMicrosPerDay = 86'400'000'000;

class Host {
 public:
  virtual ~Host() = default;

  // The display: its MonitorType number, the rows of its text screen, and
  // the video mode its text screen reports.
  virtual int DetectMonitor() = 0;
  virtual int TextRows() = 0;
  virtual int TextVideoMode() = 0;
  // Start-up has settled the MonitorType (detected or forced by an option).
  virtual void MonitorTypeChosen(int /*monitor_type*/) {}
  // The resident flow switched the video mode (text or graphics screen).
  virtual void VideoModeChanged() {}

  // The clock: microseconds since midnight, and the calendar date.
  virtual int64_t TimeOfDayMicros() = 0;
  virtual CalendarDate Today() = 0;
  // Mixed into the random stream's seed from the clock: what tells apart
  // copies that start at the same moment (hack mode's, one per monitor).
  // 0 leaves the seed to the clock alone, so that headless runs repeat.
  virtual uint32_t SeedVariation() { return 0; }

  // One keyboard poll: keeps the pace (one run-loop turn), keeps the display
  // live, then takes the oldest key if there is one.
  virtual bool PollKeyText(KeyText& key) = 0;
  // A wait of the given length: the clock moves on (virtual) or the process
  // sleeps (real) while the display stays live.
  virtual void Wait(int64_t micros) = 0;
  // Waits `steps` times in a row, first for first_micros, then for
  // step_micros each time (TimedWait's hundredths of a second). A virtual
  // clock moves step by step, as separate waits would move it; a real clock
  // sleeps once for the whole span, instead of waking at every step.
  virtual void WaitSteps(int64_t first_micros, int64_t step_micros, int steps);

  // The speaker: a tone starts; the caller waits its ticks, then stops it.
  virtual void ToneOn(int /*hz*/, int /*ticks*/) {}
  virtual void ToneOff() {}

  // Resident mode. Detach: the process is about to fork and wait in the
  // background, so give up any window (and the terminal) it holds. PopUp:
  // show the screen model full-screen above every other window and take the
  // keyboard. PopDown: give the keyboard back and hide the screen.
  virtual void ResidentDetach() {}
  virtual void ResidentPopUp() {}
  virtual void ResidentPopDown() {}

  // A pattern step has returned (headless --steps counts them).
  virtual void PatternStepDone() {}
  // A line the program writes for the shell it was started from (the usage
  // text, resident-mode messages); the headless screen already holds it.
  virtual void ShellLine(std::string_view /*line*/) {}
  // A window close or a signal asked the program to end.
  virtual bool QuitSignalled() { return false; }
  // Leaves the display as it was found; writes headless dumps.
  virtual void Shutdown() {}

  // A host that wraps another (the recording) returns the one it wraps.
  virtual Host* Wrapped() { return nullptr; }
};

Host& TheHost();
void InstallHost(std::unique_ptr<Host> host);
void RemoveHost();

// Writes one of the program's own lines on standard error: "GLIMWEFT(tm): "
// and the message. A message that opens with the program's name ("GLIMWEFT(tm)
// needs ...") is a sentence of its own and goes out as it is.
void WriteErrorLine(std::string_view message);

// Ends the process with the status, leaving the display as it was found.
[[noreturn]] void ExitProgram(int status);
// Ends the process after a failure: display restored, one line on stderr, status 1.
[[noreturn]] void FatalError(std::string_view message);

}  // namespace glw::machine
