// What a blitter is given. A blitter converts a rectangle of pixels between two formats, in one way of walking it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hvml/types.h"

namespace hvml::codecs {

/// Where a scaled or flipped walk starts in the source rect, and how far it moves for each destination column and row.
struct BlitStepValues {
  Fixed x;
  Fixed y;
  Fixed perColumn;
  Fixed perRow;
};

/// In an offset map, a destination pixel that stays as it is.
inline constexpr int32_t kNoSourcePixel = -1;

inline constexpr int kPaletteSize = 256;

struct BlitRowsParams {
  const uint8_t* source;  ///< The top-left pixel of the source rect.
  ptrdiff_t sourceRowBytes;
  int sourceColumns;  ///< What may be read from `source` on: at least one pixel.
  int sourceRows;

  uint8_t* destination;  ///< The first pixel to draw.
  ptrdiff_t destinationRowBytes;
  int width;
  int rows;
  bool startsInOddColumn;  ///< Of the destination map. Doubling keeps pairs of 16-bit pixels within one word.

  BlitStepValues steps;
  /// For a general transform, the byte offset from `source` for each destination pixel, row after row. Or null.
  const int32_t* offsetMap;

  const uint32_t* indexEntries;  ///< Those of the colour index table, for an 8-bit destination.
  const uint32_t* palette;       ///< The kPaletteSize wide colours of an 8-bit destination, for blending.
  RgbColor opColor;              ///< The weights of a blend, or the colour that is transparent.
  /// The row after the last one, where the frame goes on past the rows given, or null. A blitter that blends a row
  /// with the next reads it, so that a frame drawn a few rows at a time matches the frame drawn whole.
  const uint8_t* rowAfter = nullptr;

  const uint8_t* SourceRow(int y) const { return source + y * sourceRowBytes; }
  uint8_t* DestinationRow(int y) const { return destination + y * destinationRowBytes; }
};

using BlitRoutine = void (*)(const BlitRowsParams& params);

}  // namespace hvml::codecs
