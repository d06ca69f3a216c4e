// The snapshot's PNG encoding, apart from the dumps so that a build without
// libpng (the web page) still has every other dump.
#pragma once

#include <string>

#include "hosts/picture/indexed_picture.h"

namespace glw::hosts::headless {

// Whether this build writes PNG files.
bool PngWritable();
// The picture as the bytes of an RGB PNG; false with the reason when it
// cannot be encoded.
bool EncodePng(const picture::IndexedPicture& shown, std::string& encoded, std::string& why);

}  // namespace glw::hosts::headless
