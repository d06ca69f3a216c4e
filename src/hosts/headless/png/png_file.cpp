/*
 * Encodes an indexed picture as an RGB PNG in memory through libpng. Colours are looked up and
 * written one row at a time, and a callback gathers the encoded bytes in the caller's string.
 */
#include "hosts/headless/png/png_file.h"

#include <png.h>

#include <vector>

namespace glw::hosts::headless {
namespace {

// libpng's output, gathered in memory.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

bool PngWritable() {
  return true;
}

bool EncodePng(const picture::IndexedPicture& shown, std::string& encoded, std::string& why) {
  const int width = shown.width, height = shown.height;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // libpng accepts null pointers here, so one call serves whether both structures or only the
    // info is absent.
    png_destroy_write_struct(&png, &info);
    why = "out of memory";
    return false;
  }
  // libpng reports an error by jumping back to this point, so it must be set before the calls that
  // write. The string may hold part of a picture by then; use it only on true.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    why = "the picture cannot be encoded";
    return false;
  }
  png_set_write_fn(png, &encoded, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const machine::Rgb c = shown.ColorAt(x, y);
      // Three bytes a pixel: x = 2 fills bytes 6, 7 and 8.
      row[x * 3] = c.r;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace glw::hosts::headless
