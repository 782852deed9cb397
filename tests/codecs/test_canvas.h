// A destination for decoders under test, of exactly its size so that the sanitizer sees a stray write.
#pragma once

#include "codecs/common/canvas.h"
#include "support/pixel_format.h"

#include <vector>

namespace hvml::codecs {

/// The entries of a colour index table, which a 15-bit colour less its lowest bit picks.
inline constexpr size_t kIndexTableEntries = (kRgb555Bits >> 1) + 1;

struct TestCanvas {
  static constexpr uint8_t kUntouched = 0xEE;

  TestCanvas(PixelFormat format, int width, int height, uint8_t fill = kUntouched)
      : format(format),
        bounds(RectOfSize(width, height)),
        rowBytes((width * DepthOf(format) + 7) / 8),
        bytes(rowBytes * height, fill) {}

  Canvas At(const Rect& rect) {
    return Canvas::Of({.baseAddress = bytes.data(), .rowBytes = static_cast<uint16_t>(rowBytes), .bounds = bounds},
                      rect);
  }
  Canvas Whole() { return At(bounds); }

  PixelFormat format;
  Rect bounds;
  int rowBytes;
  std::vector<uint8_t> bytes;
};

}  // namespace hvml::codecs
