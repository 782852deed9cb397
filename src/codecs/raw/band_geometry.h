// Where the pixels of a raw frame lie, and which of them one band draws.
#pragma once

#include "hvml/image_description.h"
#include "support/result.h"

namespace hvml::codecs {

/// Rows are padded to whole words, except those of 24-bit pixels.
int64_t RawRowBytes(int width, int depth);

/// The size of an image of a depth number; Error::kBadParameter for an unknown depth or an impossible size.
Result<int32_t> RawImageBytes(int width, int height, int depthNumber);
Result<int32_t> MaxRawImageBytes(int width, int height, int depthNumber);

/// A band as the manager states it.
struct BandRequest {
  int depth;  ///< Bits per pixel.
  int width;
  int height;
  uint32_t describedSize;  ///< From the description; it may imply longer rows.
  int32_t availableSize;   ///< From the frame's first byte; 0 when unknown.
  int32_t firstLine;
  int32_t endLine;
  Rect sourceRect;
  Rect destinationRect;
};

struct BandGeometry {
  int depth;
  int rowBytes;
  int lines;  ///< How many rows of the frame the band uses up.
  /// What it reads of them, with row 0 as the band's first line. Empty when it draws nothing.
  Rect source;
  Rect destination;
};

/// Some of a band's source rows, when it is drawn a few at a time.
struct Piece {
  int firstRow;  ///< Counted from the band's first.
  int rows;
  int rowsAtHand;  ///< From its first: its own, and the one after them unless they are the band's last.
};

/// Error::kBadParameter unless every pixel that the band would read is there.
Result<BandGeometry> GeometryOf(const BandRequest& request);

}  // namespace hvml::codecs
