#include "hosts/headless/dumps.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "common/text.h"
#include "hosts/picture/indexed_picture.h"
#include "hosts/services/output_file.h"
#include "hosts/services/utf8.h"
#include "machine/cp437.h"
#include "machine/random.h"
#include "machine/screen.h"

namespace glw::platform {
namespace {

// libpng's output, gathered in memory for WriteOutput.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::string DumpTimeText(int64_t micros) {
  int64_t centis = micros / 10'000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", static_cast<int>(centis / 360'000),
                static_cast<int>(centis / 6'000 % 60), static_cast<int>(centis / 100 % 60),
                static_cast<int>(centis % 100));
  return text;
}

bool WriteCellDump(const std::string& path, int64_t micros, std::string& error) {
  const ScreenState& s = g_screen;
  char header[160];
  std::snprintf(header, sizeof header, "cells %d 80 cursor %d %d seed %06X time %s mode %d\n",
                s.rows, s.cursor_row, s.cursor_col, g_random.RandomSeed & 0xFFFFFF,
                DumpTimeText(micros).c_str(), s.video_mode);
  std::string out = header;
  for (int row = 0; row < s.rows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const Cell& cell = s.cells[row * kColumns + col];
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X%X%X", cell.ch, cell.fg & 15, cell.bg & 15);
      out += hex;
    }
    out += '\n';
  }
  for (int row = 0; row < s.rows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      // Code 0 is shown as a blank; every other code as its glyph's character,
      // 255 the no-break space.
      uint8_t code = s.cells[row * kColumns + col].ch;
      AppendUtf8(out, code == 255 ? char32_t{0xA0} : Cp437ToUnicode(code));
    }
    out += '\n';
  }
  return WriteOutput(path, kDumpOutput, false, out, error);
}

bool WritePixelDump(const std::string& path, std::string& error) {
  const ScreenState& s = g_screen;
  if (!s.graphics) return true;  // only while the graphics screen is in use
  std::string header = "P5\n# palette";
  for (uint32_t value : s.palette) header += " " + std::to_string(value);
  header += "\n640 480\n15\n";
  header.append(reinterpret_cast<const char*>(s.pixels.data()), s.pixels.size());
  return WriteOutput(path, kDumpOutput, false, header, error);
}

bool WriteSnapshot(const std::string& path, bool force, std::string& error) {
  picture::IndexedPicture shown;
  picture::RenderIndexedPicture(g_screen, shown);
  const int width = shown.width, height = shown.height;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  std::string encoded;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + ShortForMessage(path) + ": out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + ShortForMessage(path) + ": the picture cannot be encoded";
    return false;
  }
  png_set_write_fn(png, &encoded, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = shown.ColorAt(x, y);
      row[x * 3] = c.r;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return WriteOutput(path, kPngOutput, force, encoded, error);
}

}  // namespace glw::platform
