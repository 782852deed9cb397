// Converts a whole frame in one pass: scaled, filtered, corrected for gamma and dithered, by table.
#pragma once

#include "codecs/common/canvas.h"
#include "codecs/yuv/tables.h"

namespace hvml::codecs::yuv {

/// Where in the source, as 16.16, the pixels of the destination rectangle lie along one axis.
struct Axis {
  /// For a matrix that scales an image of `size` pixels by `scale`, of which those from `first` to `end` are shown.
  /// The samples stay `margin` away from the far edge.
  static Axis For(Fixed scale, int size, int first, int end, Fixed margin);

  int64_t At(int pixel) const { return start + int64_t{step} * pixel; }
  /// How far a pixel's second sample lies from its first.
  Fixed HalfStep() const { return step < -kFixedOne || step > kFixedOne ? step >> 1 : step > 0 ? 0x8000 : -0x8000; }

  int64_t start;
  Fixed step;
};

struct Conversion {
  const uint8_t* frame;
  int width;
  int rows;  ///< Those that the frame holds; at least 1, as is the width.
  Axis across;
  Axis down;
  Rect area;  ///< The part of the destination rectangle to draw, counted from its top left.
  PixelFormat format;
  const Ramp* ramp;                           ///< Not for kIndexed8.
  const uint8_t* indexTable;                  ///< For kIndexed8.
  const LumaCells* lumaCells = &kLumaCells;   ///< For kIndexed8.
  const ChromaTable* chroma = &kChromaTerms;  ///< For the 16- and 32-bit formats.
};

/// Draws 16-bit, 32-bit, kGray8 and kIndexed8 pixels.
void Convert(const Conversion& conversion, const Canvas& canvas);

}  // namespace hvml::codecs::yuv
