/*
 * Fills the padding of an image by repeating its last column and last row; columns go first, since
 * the row copy then carries them into the corner.
 */
#include "compression/compressing/edge_padding.h"

#include <cstring>

#include "support/pixel_format.h"

namespace hvml::compression {

void RepeatLastColumn(const PaddedImage& image, int extraColumns) {
  WithFormat(kDrawableFormats, FormatOfDepth(image.depth), [&]<PixelFormat kFormat> {
    for (int y = 0; y < image.rows; ++y) {
      uint8_t* row = image.pixels + y * image.rowBytes;
      // With a width of 10 and 2 extra columns, pixel 9 goes to 10 and 11.
      const uint32_t last = Pixels<kFormat>::Fetch(row, image.width - 1);
      for (int x = 0; x < extraColumns; ++x) Pixels<kFormat>::Put(row, image.width + x, last);
    }
  });
}

void RepeatLastRow(const PaddedImage& image, int extraRows) {
  uint8_t* last = image.pixels + (image.rows - 1) * image.rowBytes;
  for (int y = 1; y <= extraRows; ++y) std::memcpy(last + y * image.rowBytes, last, image.rowBytes);
}

}  // namespace hvml::compression
