// A build without libpng (the web page): --snapshot is refused.
#include "hosts/headless/png/png_file.h"

namespace glw::hosts::headless {

bool PngWritable() {
  return false;
}

bool EncodePng(const picture::IndexedPicture&, std::string&, std::string& why) {
  why = "this build writes no PNG";
  return false;
}

}  // namespace glw::hosts::headless
