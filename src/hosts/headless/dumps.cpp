/*
 * Writes the screen model to a file in three forms: the text cells, the raw graphics pixels, and a
 * PNG of the picture. Each routine builds its whole contents in memory and hands them to
 * WriteOutput in one call. Only the snapshot lets its caller choose the force argument; the dumps
 * pass false.
 */
#include "hosts/headless/dumps.h"

#include <cstdio>

#include "common/text.h"
#include "hosts/headless/png/png_file.h"
#include "hosts/picture/indexed_picture.h"
#include "hosts/services/output_file.h"
#include "hosts/services/utf8.h"
#include "machine/cp437.h"
#include "machine/random.h"
#include "machine/screen.h"

namespace glw::hosts::headless {

std::string DumpTimeText(int64_t micros) {
  // Hundredths are cut, not rounded: 3,725,678,901 microseconds make 372,567 of them, printed as
  // 01:02:05.67.
  int64_t centis = micros / 10'000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", static_cast<int>(centis / 360'000),
                static_cast<int>(centis / 6'000 % 60), static_cast<int>(centis / 100 % 60),
                static_cast<int>(centis % 100));
  return text;
}

bool WriteCellDump(const std::string& path, int64_t micros, std::string& error) {
  const machine::ScreenState& s = machine::g_screen;
  char header[160];
  std::snprintf(header, sizeof header, "cells %d 80 cursor %d %d seed %06X time %s mode %d\n",
                s.rows, s.cursor_row, s.cursor_col, machine::g_random.RandomSeed & 0xFFFFFF,
                DumpTimeText(micros).c_str(), s.video_mode);
  std::string out = header;
  for (int row = 0; row < s.rows; ++row) {
    for (int col = 0; col < machine::kColumns; ++col) {
      const machine::Cell& cell = s.cells[row * machine::kColumns + col];
      char hex[8];
      // Four hex digits a cell: two for the code, one for each colour. Code 65 with foreground 7
      // and background 1 gives 4171.
      std::snprintf(hex, sizeof hex, "%02X%X%X", cell.ch, cell.fg & 15, cell.bg & 15);
      out += hex;
    }
    out += '\n';
  }
  for (int row = 0; row < s.rows; ++row) {
    for (int col = 0; col < machine::kColumns; ++col) {
      // Code 0 is shown as a blank; every other code as its glyph's character,
      // 255 the no-break space.
      uint8_t code = s.cells[row * machine::kColumns + col].ch;
      AppendUtf8(out, code == 255 ? char32_t{0xA0} : machine::Cp437ToUnicode(code));
    }
    out += '\n';
  }
  return WriteOutput(path, kDumpOutput, false, out, error);
}

bool WritePixelDump(const std::string& path, std::string& error) {
  const machine::ScreenState& s = machine::g_screen;
  // A text screen counts as success, though no file is written.
  if (!s.graphics) return true;  // only while the graphics screen is in use
  // This is a binary PGM whose greatest pixel value is 15. The palette travels in a comment line,
  // which image readers skip, and the pixel bytes must start right after the newline that follows
  // the 15.
  std::string header = "P5\n# palette";
  for (uint32_t value : s.palette) header += " " + std::to_string(value);
  header += "\n640 480\n15\n";
  header.append(reinterpret_cast<const char*>(s.pixels.data()), s.pixels.size());
  return WriteOutput(path, kDumpOutput, false, header, error);
}

bool WriteSnapshot(const std::string& path, bool force, std::string& error) {
  picture::IndexedPicture shown;
  picture::RenderIndexedPicture(machine::g_screen, shown);
  std::string encoded, why;
  // Encoding comes before any writing, so a failure here leaves an existing file at the path
  // untouched.
  if (!EncodePng(shown, encoded, why)) {
    error = "cannot write " + ShortForMessage(path) + ": " + why;
    return false;
  }
  return WriteOutput(path, kPngOutput, force, encoded, error);
}

}  // namespace glw::hosts::headless
