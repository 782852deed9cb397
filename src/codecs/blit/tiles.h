// Draws the marked tiles of an image, or all of it: by copying, filling, converting indices or compositing.
#pragma once

#include <optional>
#include <span>

#include "hvml/pixel_formats.h"

namespace hvml::codecs {

/// Square tiles, a word to each row of them from the top; a set bit marks a tile, the most significant the leftmost.
struct TileMask {
  int tileSize;
  std::span<const uint32_t> rows;
};

/// Pixels that lie under the image: `origin` is at the image's top-left corner.
template <typename Byte>
struct Plane {
  Byte* origin;
  ptrdiff_t rowBytes;

  Byte* At(int x, int y, int pixelBytes) const { return origin + y * rowBytes + x * pixelBytes; }
};
using SourcePlane = Plane<const uint8_t>;

struct TileTarget {
  Plane<uint8_t> pixels;
  int pixelBytes;
  Rect area;  ///< What may be drawn of the image, in its own coordinates.
  std::optional<TileMask> mask;
};

void CopyTiles(const TileTarget& target, SourcePlane source);

/// `stored` is the pixel's bytes as a little-endian number.
void FillTiles(const TileTarget& target, uint32_t stored);

/// From 8-bit indices to a direct format. The entries are the device's values for them.
void ConvertTiles(const TileTarget& target, PixelFormat format, SourcePlane source, const uint32_t* entries);

/// Of 8-bit indices. The source shows only where the overlay is 0.
void CompositeTiles(const TileTarget& target, SourcePlane source, SourcePlane overlay);

/// A device's value for a colour, as a map of this format stores it.
uint32_t StoredFillValue(PixelFormat format, uint32_t value);

}  // namespace hvml::codecs
