// Turning the units of a run into the pixels of one kind of destination.
#pragma once

#include "hvml/pixel_formats.h"

namespace hvml::codecs {
struct Canvas;
}

namespace hvml::codecs::rle {

/// The part of a run that is to be drawn on one row. Its coordinates are those of the destination.
struct Stroke {
  uint8_t* row;
  int column;  ///< Of the first pixel, in `row`.
  int count;
  const uint8_t* units;
  int skipped;  ///< Destination pixels of the run that lie before the first one.
  bool repeats;
  int ditherRow;
  const uint32_t* entries;  ///< Of the colour index table, for the painters that go through one.
};

class Decoder;
struct Drawing;

/// Draws a band's coded lines: the walk over them with one kind of stroke built in, so that a run costs no call.
using Painter = void (*)(Decoder& decoder, const Drawing& drawing, const Canvas& canvas, int topLine, int endLine);

struct PainterChoice {
  int sourceDepth;
  PixelFormat destination;
  int mode;
  bool doubles;
  bool remaps;  ///< 8-bit indices are not those of an 8-bit destination.
};

/// Null when the codec does not draw that.
Painter ChoosePainter(const PainterChoice& choice);

}  // namespace hvml::codecs::rle
