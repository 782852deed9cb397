// Compressors that work in blocks read past an image's right and bottom edges. What they find there repeats the edge.
#pragma once

#include "hvml/pixel_formats.h"

namespace hvml::compression {

struct PaddedImage {
  uint8_t* pixels;
  int rowBytes;
  int depth;
  int width;  ///< Without the padding.
  int rows;
};

void RepeatLastColumn(const PaddedImage& image, int extraColumns);
void RepeatLastRow(const PaddedImage& image, int extraRows);

}  // namespace hvml::compression
