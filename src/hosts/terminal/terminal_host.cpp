// Presenting: the host keeps a copy of the cells it last drew and, at
// most 30 times a second, draws the cells of the changed rows that differ
// from it; ncurses then sends the terminal only what changed. A resize, a
// continue after a stop or a new screen mode redraws everything that fits.
//
// Waiting: the shared real-time loop sleeps on standard input, the
// terminal's own signals and the quit signals, so keys typed meanwhile are
// read and queued at once and an idle program does not wake; only a lone
// Esc, which may still be the start of a key's sequence, shortens a sleep
// to the end of its wait.
#include "hosts/terminal/terminal_host.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>

#include "hosts/services/host_clock.h"
#include "hosts/services/quit_signals.h"
#include "hosts/terminal/terminal_signals.h"
#include "machine/cp437.h"

namespace glw::hosts::terminal {
namespace {

// The terminal is drawn 30 times a second. What it costs is mostly per
// update, not per cell: each one wakes the terminal (or tmux, screen, ssh)
// to read and parse it, and at 60 a second that alone cost as much as all
// of cmatrix. A character screen whose cells change by whole characters
// looks the same at 30, and a key waits at most 33 ms.
constexpr int64_t kPresentMicros = 1'000'000 / 30;

bool MonochromeType(int monitor_type) {
  switch (monitor_type) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 8:
    case 11:
      return true;
    default:
      return false;
  }
}

SCREEN* Screen(void* screen) {
  return static_cast<SCREEN*>(screen);
}

}  // namespace

TerminalHost::TerminalHost(const PlatformOptions& options, TerminalDescription description)
    : RealTimeHost(options.pace, kPresentMicros),
      description_(std::move(description)),
      rows_(std::clamp(description_.height, 25, machine::kMaxRows)),
      lines_(description_.height),
      columns_(description_.width) {
  machine::ResetScreen(rows_, 3);
}

TerminalHost::~TerminalHost() {
  GiveBack();
}

int TerminalHost::DetectMonitor() {
  return description_.colors > 0 ? 3 : 1;
}

void TerminalHost::MonitorTypeChosen(int monitor_type) {
  if (monitor_type == 7) {
    GiveBack();
    machine::WriteErrorLine("MonitorType 7 needs a window for its graphics screen.");
    machine::ExitProgram(2);
  }
  monochrome_ = MonochromeType(monitor_type);
  machine::g_screen.video_mode = TextVideoMode();
}

void TerminalHost::Take() {
  if (held_ || given_up_) return;
  // ncursesw writes the code page's characters as UTF-8, which needs a
  // UTF-8 character type; the other categories stay "C" so numbers keep
  // their usual form.
  std::setlocale(LC_CTYPE, "");
  if (MB_CUR_MAX < 2) std::setlocale(LC_CTYPE, "C.UTF-8");
  tcgetattr(STDIN_FILENO, &found_modes_);
  InstallTerminalSignals();
  ArmEmergencyRestore(STDOUT_FILENO, found_modes_, description_.reset_sequence);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    DisarmEmergencyRestore();
    given_up_ = true;
    machine::FatalError("the terminal cannot be set up for drawing");
  }
  screen_ = screen;
  set_term(screen);
  held_ = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // keys are read by the program's own loop, not looked for while drawing
  depth_ = ColorDepth::kNone;
  if (has_colors() && start_color() == OK) depth_ = DepthForTerminal(COLORS, COLOR_PAIRS);
  if (depth_ != ColorDepth::kNone) {
    for (int pair = 1; pair < PairCount(depth_); ++pair) {
      int fg = 0, bg = 0;
      PairColors(pair, depth_, fg, bg);
      init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    }
  }
  // What the text screen leaves of the terminal is black.
  const TerminalLook black = LookOfCell(0, 0, depth_);
  bkgdset(' ' | (depth_ != ColorDepth::kNone ? COLOR_PAIR(black.pair) : A_NORMAL));
  getmaxyx(stdscr, lines_, columns_);
  // Until it has once been suspended and resumed, ncurses sends every cursor
  // movement on its own; suspended before anything is drawn, it sends each
  // frame in one write (and wakes the terminal once).
  endwin();
  redraw_all_ = true;
  Draw();
}

void TerminalHost::GiveBack() {
  if (!held_) return;
  held_ = false;
  endwin();
  delscreen(Screen(screen_));
  screen_ = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &found_modes_);
  DisarmEmergencyRestore();
  std::fflush(stdout);
}

void TerminalHost::Shutdown() {
  GiveBack();
  given_up_ = true;
  for (const std::string& line : shell_lines_) std::printf("%s\n", line.c_str());
  shell_lines_.clear();
  std::fflush(stdout);
}

void TerminalHost::ResidentDetach() {
  GiveBack();
  given_up_ = true;
}

// ---- the real-time loop's hooks --------------------------------------------

void TerminalHost::TakeEvents() {
  Take();
  HandleSignals();
  ReadInput();
}

int64_t TerminalHost::FrameWantedAt(int64_t now_us) {
  const bool cursor_moved = CursorShown() != cursor_shown_ ||
                            (cursor_shown_ && (machine::g_screen.cursor_row != cursor_row_ ||
                                               machine::g_screen.cursor_col != cursor_col_));
  return held_ && (redraw_all_ || machine::g_screen.changes.Any() || cursor_moved) ? now_us
                                                                                   : kNever;
}

void TerminalHost::Present(int64_t /*now_us*/) {
  Draw();
}

void TerminalHost::AddDescriptors(WaitSet& set) {
  if (held_ && !input_lost_) set.Add(STDIN_FILENO);
  set.Add(TerminalSignalFd());
}

// Input and the terminal's own signals (a resize, a stop) wake a sleep; a
// lone Esc becomes a key when its wait is over, and nothing else is looked
// for meanwhile.
int64_t TerminalHost::LongestSleepMicros() {
  if (pending_.empty()) return kNever;
  const int64_t quiet = MonotonicMicros() - last_input_;
  return std::max<int64_t>(kLoneEscMicros - quiet, 0) + 1'000;
}

void TerminalHost::ReadInput() {
  if (!held_ || input_lost_) return;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return;
  if (input.revents & POLLIN) {
    char bytes[256];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got > 0) {
      pending_.append(bytes, static_cast<size_t>(got));
      last_input_ = MonotonicMicros();
      DecodePending();
      return;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  }
  // End of input or a hang-up: nobody is left to press a key.
  input_lost_ = true;
}

void TerminalHost::DecodePending() {
  if (pending_.empty()) return;
  std::vector<machine::KeyText> keys;
  size_t used = DecodeKeys(pending_, MonotonicMicros() - last_input_, description_.keys, keys);
  pending_.erase(0, used);
  for (const machine::KeyText& key : keys) Keys().Push(key);
}

void TerminalHost::HandleSignals() {
  DecodePending();  // a lone Esc becomes a key once its wait has passed
  TakeSignalWakes();
  if (!held_) return;
  if (TakeStopSignal()) {
    // Stopped: the terminal goes back as found; continued: taken again.
    endwin();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &found_modes_);
    DisarmEmergencyRestore();
    std::fflush(stdout);
    StopUntilContinued();
    tcgetattr(STDIN_FILENO, &found_modes_);
    ArmEmergencyRestore(STDOUT_FILENO, found_modes_, description_.reset_sequence);
    TakeContinueSignal();
    TakeResizeSignal();
    redraw_all_ = true;
  } else if (TakeContinueSignal()) {
    // Stopped from outside (SIGSTOP): the shell may have changed the modes.
    endwin();
    redraw_all_ = true;
  }
  if (TakeResizeSignal()) redraw_all_ = true;
  if (redraw_all_) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    getmaxyx(stdscr, lines_, columns_);
    Draw();
    keypad(stdscr, TRUE);  // ncurses turns it off with the rest when it gives the terminal back
  }
}

void TerminalHost::DrawCell(int row, int col, const machine::Cell& cell) {
  TerminalLook look = LookOfCell(cell.fg, cell.bg, depth_);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.dim) attributes |= A_DIM;
  if (look.reverse) attributes |= A_REVERSE;
  wchar_t text[2] = {static_cast<wchar_t>(look.blank ? U' ' : machine::Cp437ToUnicode(cell.ch)), 0};
  cchar_t shown;
  setcchar(&shown, text, attributes, static_cast<short>(look.pair), nullptr);
  mvwadd_wch(stdscr, top_ + row - 1, left_ + col - 1, &shown);
}

bool TerminalHost::CursorShown() const {
  return machine::g_screen.cursor_visible && !Drawing() &&
         top_ + machine::g_screen.cursor_row <= lines_ &&
         left_ + std::min(machine::g_screen.cursor_col, machine::kColumns) <= columns_;
}

// Centred in a terminal larger than the screen, at the top left of a smaller.
void TerminalHost::PlaceScreen() {
  top_ = std::max(0, (lines_ - machine::g_screen.rows) / 2);
  left_ = std::max(0, (columns_ - machine::kColumns) / 2);
}

void TerminalHost::Draw() {
  if (!held_) return;
  const bool cursor_shown = CursorShown();
  const machine::ScreenChanges& changes = machine::g_screen.changes;
  bool all = redraw_all_ || changes.mode;
  if (all) {
    PlaceScreen();
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  const int rows = std::min(machine::g_screen.rows, lines_ - top_);
  const int columns = std::min(machine::kColumns, columns_ - left_);
  for (int row = 1; row <= rows; ++row) {
    if (!all && !(changes.dirty_rows & (uint64_t{1} << (row - 1)))) continue;
    for (int col = 1; col <= columns; ++col) {
      const machine::Cell& cell = machine::CellAt(row, col);
      machine::Cell& last = shown_[(row - 1) * machine::kColumns + (col - 1)];
      if (!all && cell == last) continue;
      DrawCell(row, col, cell);
      last = cell;
    }
  }
  machine::g_screen.changes.Clear();

  // Switching the cursor on or off is written out at once, so only a change
  // (or a redraw of everything) sends it.
  if (all || cursor_shown != cursor_shown_) curs_set(cursor_shown ? 1 : 0);
  redraw_all_ = false;
  cursor_shown_ = cursor_shown;
  cursor_row_ = machine::g_screen.cursor_row;
  cursor_col_ = machine::g_screen.cursor_col;
  if (cursor_shown) {
    wmove(stdscr, top_ + cursor_row_ - 1, left_ + std::min(cursor_col_, machine::kColumns) - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace glw::hosts::terminal
