// The terminal host: the text screen drawn with ncursesw in the
// terminal's alternate screen, keys read raw from standard input and
// decoded by key_decoder, a real clock, and a silent speaker.
//
// The text screen keeps its own size (25 rows, or as many as a taller
// terminal has, up to 50; always 80 columns) whatever the terminal's: a
// larger terminal shows it centred on black, as the window does, a smaller
// one its top left part. The terminal's cursor shows where the program's
// does, except while a pattern draws: there it would wander from cell to
// cell over the picture.
//
// The terminal is taken at the first poll or wait, so that a run that only
// writes for the shell ("/?") or is refused at start-up leaves it untouched.
// Every way out gives it back: Shutdown (normal end and errors), the quit
// signals (through the program's normal path), the fatal signals (the
// emergency restore of terminal_signals), and SIGTSTP (given back while
// stopped, taken again and redrawn when continued).
#pragma once

#include <termios.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "hosts/options.h"
#include "hosts/services/real_time_host.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_colors.h"
#include "machine/host.h"
#include "machine/screen.h"

namespace glw::hosts::terminal {

// The smallest terminal the text screen is shown in. A smaller terminal than
// the screen shows its top left part, the last rows and columns cut: at 40 x
// 12 that still holds where the text patterns start (Dizzy at row 12,
// column 40; Blew Pie at row 10 or 11) and every entry of the options menu
// and the pattern picker whole (they stand in columns 3 to 39), with the
// first eight of them. Smaller, a pattern would mostly run out of sight and
// a menu could not be read.
struct TerminalSize {
  int width = 0;   // columns
  int height = 0;  // lines
};
inline constexpr TerminalSize kSmallestTerminal{40, 12};

// What start-up learnt from the terminal's description.
struct TerminalDescription {
  int width = 80;
  int height = 25;
  int colors = 0;  // 0 when it has none
  std::vector<KeySequence> keys;
  std::string reset_sequence;  // leaves the alternate screen, cursor shown, plain text
};

class TerminalHost : public RealTimeHost {
 public:
  TerminalHost(const PlatformOptions& options, TerminalDescription description);
  ~TerminalHost() override;

  int DetectMonitor() override;
  int TextRows() override { return rows_; }
  int TextVideoMode() override { return monochrome_ ? 7 : 3; }
  void MonitorTypeChosen(int monitor_type) override;
  void ResidentDetach() override;
  void ShellLine(std::string_view line) override { shell_lines_.emplace_back(line); }
  void Shutdown() override;

 private:
  void TakeEvents() override;
  int64_t FrameWantedAt(int64_t now_us) override;
  void Present(int64_t now_us) override;
  void AddDescriptors(WaitSet& set) override;
  int64_t LongestSleepMicros() override;
  bool Ended() override { return input_lost_; }

  void Take();      // the terminal: alternate screen, raw input, colours
  void GiveBack();  // everything as it was found
  void ReadInput();
  void DecodePending();
  void HandleSignals();
  bool CursorShown() const;
  void PlaceScreen();
  void Draw();
  void DrawCell(int row, int col, const machine::Cell& cell);

  TerminalDescription description_;
  int rows_;
  bool monochrome_ = false;
  ColorDepth depth_ = ColorDepth::kNone;

  void* screen_ = nullptr;  // the ncurses SCREEN while the terminal is held
  bool held_ = false;
  bool given_up_ = false;  // after Shutdown or a resident detach: hands off
  termios found_modes_{};
  int lines_ = 25, columns_ = 80;  // the terminal's size now
  // Where the text screen's top left cell stands in the terminal, 0-based.
  int top_ = 0, left_ = 0;

  std::array<machine::Cell, machine::kColumns * machine::kMaxRows> shown_{};
  bool redraw_all_ = true;
  bool cursor_shown_ = false;
  int cursor_row_ = 0, cursor_col_ = 0;

  std::string pending_;  // input bytes not yet decoded
  int64_t last_input_ = 0;
  bool input_lost_ = false;
  std::vector<std::string> shell_lines_;
};

}  // namespace glw::hosts::terminal
