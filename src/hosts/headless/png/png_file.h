// The snapshot's PNG encoding, apart from the dumps so that a build without
// libpng (the web page) still has every other dump.
#pragma once

#include <cstdio>

#include "hosts/picture/indexed_picture.h"

namespace glw::platform {

// Whether this build writes PNG files.
bool PngWritable();
// Writes the picture as an RGB PNG to the open file; false when that fails.
bool WritePng(std::FILE* file, const picture::IndexedPicture& shown);

}  // namespace glw::platform
