// A build without libpng (the web page): --snapshot cannot be written.
#include "hosts/headless/png/png_file.h"

namespace glw::platform {

bool PngWritable() {
  return false;
}

bool WritePng(std::FILE*, const picture::IndexedPicture&) {
  return false;
}

}  // namespace glw::platform
