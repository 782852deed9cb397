// What a blitter is given. A blitter converts a rectangle of pixels between two formats, in one way of walking it.
#pragma once

#include <algorithm>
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
  int sourceRows;     ///< At hand: all of the frame's, unless it is drawn in slices.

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
  /// Where the rows given lie in the frame, when a frame is drawn a few rows at a time. The walk is always that of the
  /// whole frame, so that its pieces draw what it draws whole; only the rows given are drawn and read.
  struct Slice {
    int rowsBefore;        ///< Destination rows of the frame above `destination`,
    int rowsAfter;         ///< and below the `rows` drawn.
    int sourceRowsBefore;  ///< Source rows of the frame above `source`,
    int sourceRowsAfter;   ///< and below the `sourceRows` at hand.
  } slice{};

  int FirstRow() const { return slice.rowsBefore; }
  int EndRow() const { return slice.rowsBefore + rows; }
  int FrameRows() const { return EndRow() + slice.rowsAfter; }
  int FrameSourceRows() const { return slice.sourceRowsBefore + sourceRows + slice.sourceRowsAfter; }

  /// Rows of the frame: a source row that is not at hand is the nearest one that is.
  const uint8_t* SourceRow(int y) const {
    return source + std::clamp(y - slice.sourceRowsBefore, 0, sourceRows - 1) * sourceRowBytes;
  }
  uint8_t* DestinationRow(int y) const { return destination + (y - slice.rowsBefore) * destinationRowBytes; }
};

using BlitRoutine = void (*)(const BlitRowsParams& params);

}  // namespace hvml::codecs
