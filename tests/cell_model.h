// A small expected-screen model for pattern tests: a copy of the text grid
// that test code writes into with the documented cursor rules (a position off
// the screen leaves the cursor alone; a text that does not fit the rest of
// the row starts on the next one), then compares cell by cell.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "machine/screen.h"

namespace glw::test {

struct CellModel {
  int rows = 25;
  bool graphics = false;
  int row = 1, col = 1;
  int fg = 7, bg = 0;
  std::vector<machine::Cell> cells;

  // The model starts as a copy of the screen as it is now.
  static CellModel OfScreen() {
    CellModel m;
    const machine::ScreenState& s = machine::g_screen;
    m.rows = s.rows;
    m.graphics = s.graphics;
    m.row = s.cursor_row;
    m.col = s.cursor_col;
    m.fg = s.fg;
    m.bg = s.graphics ? 0 : s.bg;
    m.cells.assign(s.cells.begin(), s.cells.begin() + machine::kColumns * s.rows);
    return m;
  }

  void SetCursor(int r, int c) {
    if (r < 1 || r > rows || c < 1 || c > machine::kColumns) return;
    row = r;
    col = c;
  }

  void NextRow() {
    col = 1;
    ++row;
    if (row > rows) ADD_FAILURE() << "model write ran below the last row";
  }

  void Write(std::string_view text, bool line_end = false) {
    if (static_cast<int>(text.size()) > machine::kColumns - col + 1 && col != 1) NextRow();
    for (char c : text) {
      if (col > machine::kColumns) NextRow();
      if (row > rows) return;
      cells[static_cast<size_t>((row - 1) * machine::kColumns + col - 1)] = machine::Cell{
          static_cast<uint8_t>(c), static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)};
      ++col;
    }
    if (line_end) NextRow();
  }

  void Put(int r, int c, std::string_view text) {
    SetCursor(r, c);
    Write(text);
  }

  const machine::Cell& At(int r, int c) const {
    return cells[static_cast<size_t>((r - 1) * machine::kColumns + c - 1)];
  }

  // Every cell against the screen; the first differences and both grids on failure.
  ::testing::AssertionResult Matches() const {
    std::string diffs;
    int count = 0;
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= machine::kColumns; ++c) {
        const machine::Cell& want = At(r, c);
        const machine::Cell& got = machine::CellAt(r, c);
        if (want == got) continue;
        if (++count <= 8) {
          diffs += "  (" + std::to_string(r) + "," + std::to_string(c) + ") want " +
                   std::to_string(want.ch) + "/" + std::to_string(want.fg) + " got " +
                   std::to_string(got.ch) + "/" + std::to_string(got.fg) + "\n";
        }
      }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    std::string want_text, got_text;
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= machine::kColumns; ++c) {
        want_text += static_cast<char>(At(r, c).ch < 32 ? '*' : At(r, c).ch);
        got_text +=
            static_cast<char>(machine::CellAt(r, c).ch < 32 ? '*' : machine::CellAt(r, c).ch);
      }
      want_text += "\n";
      got_text += "\n";
    }
    return ::testing::AssertionFailure() << count << " cells differ:\n"
                                         << diffs << "expected:\n"
                                         << want_text << "actual:\n"
                                         << got_text;
  }
};

}  // namespace glw::test
