// The standard routine for images that are compressed, or come with a matrix or a matte.
#pragma once

#include "hvml/compressed_images.h"

namespace hvml::compression {

CompressedPixelsRoutine DrawCompressedPixels;
BitsRoutine DrawImageInBands;

}  // namespace hvml::compression
