#include "hosts/headless/dumps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hosts/headless/png/png_file.h"
#include "hosts/picture/indexed_picture.h"
#include "hosts/services/utf8.h"
#include "machine/cp437.h"
#include "machine/random.h"
#include "machine/screen.h"

namespace glw::platform {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool Failed(const std::string& path, std::string& error) {
  error = "cannot write " + path + ": " + std::strerror(errno);
  return false;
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
  File file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) {
    return Failed(path, error);
  }
  if (std::fclose(file.release()) != 0) return Failed(path, error);
  return true;
}

bool WritePixelDump(const std::string& path, std::string& error) {
  const ScreenState& s = g_screen;
  if (!s.graphics) return true;  // only while the graphics screen is in use
  std::string header = "P5\n# palette";
  for (uint32_t value : s.palette) header += " " + std::to_string(value);
  header += "\n640 480\n15\n";
  File file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(header.data(), 1, header.size(), file.get()) != header.size() ||
      std::fwrite(s.pixels.data(), 1, s.pixels.size(), file.get()) != s.pixels.size()) {
    return Failed(path, error);
  }
  if (std::fclose(file.release()) != 0) return Failed(path, error);
  return true;
}

bool WriteSnapshot(const std::string& path, std::string& error) {
  picture::IndexedPicture shown;
  picture::RenderIndexedPicture(g_screen, shown);
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return Failed(path, error);
  if (!WritePng(file.get(), shown)) {
    error = "cannot write " + path;
    return false;
  }
  if (std::fclose(file.release()) != 0) return Failed(path, error);
  return true;
}

}  // namespace glw::platform
