// The pattern of a job: eight rows of eight bits, or a tile that is already made of the destination's pixels.
#pragma once

#include <algorithm>

#include "hvml/patterns.h"
#include "pixels/device_colors.h"
#include "support/bytes.h"

namespace hvml::pixels {

/// How a pixel pattern lies in memory once it is expanded: in rows of at least one 32-bit unit, high bits first.
///
/// A place in the tile is found by masking, so only sizes that are powers of two repeat faithfully.
struct TileLayout {
  static constexpr int kUnitBytes = 4;
  static constexpr int kLeastBytes = 64;

  int width = 0;
  int height = 0;
  int depth = 1;

  int RowBytes() const { return std::max(width * depth / 8, kUnitBytes); }
  int64_t Bytes() const { return std::max<int64_t>(int64_t{height} * RowBytes(), kLeastBytes); }
  uint32_t ColumnMask() const { return (RowBytes() - 1) & -kUnitBytes; }
  uint32_t SizeMask() const { return static_cast<uint32_t>(Bytes() - 1) & -kUnitBytes; }
};

/// Local pixel (x, y) takes a pattern of bits' column x and row y, each modulo 8. A tile's columns are counted from
/// the left edge of the map, into a tile turned for that edge, and its rows from `tileTop`.
struct BlitPattern {
  Pattern bits = kBlackPattern;
  /// Unless this is empty it is the pattern, and has all the bytes of its layout.
  ByteView tile;
  TileLayout layout;
  /// The local row that takes the tile's first row.
  int tileTop = 0;

  bool IsBits() const { return tile.empty(); }
  bool IsSolid() const { return IsBits() && bits == kBlackPattern; }
};

/// The bits that, read as a BlitPattern reads them, show `bits` with its first row and column at local `origin`.
Pattern AlignedBits(const Pattern& bits, Point origin);

// These two fill a tile that has the size of its layout.

/// From an image of the layout's size, for a destination of its depth. Pixels are dithered if `mode` asks for it.
Error ExpandColorPattern(const BlitBitsDescription& image, int mode, const BlitBitsDescription& destination,
                         const DeviceColors& device, const TileLayout& layout, ByteSpan tile);

/// From the destination's own pixels, row after row.
void ExpandPixels(PixelView pixels, const TileLayout& layout, ByteSpan tile);

/// Turns each row of a filled tile left by `pixels`, wrapping round within the row. A fill reads a tile from the left
/// edge of its map, so the tile is turned by where that edge lies.
void RotateTileColumns(const TileLayout& layout, int pixels, ByteSpan tile);

/// Where in a tile the rows of a fill start, the first being that of local row `top`, when local row `tileTop` takes
/// the tile's first row. Each row lies a row's bytes after the last, masked by the size mask, so in a tile whose size
/// is no power of two some rows can come round again before the others, and a row can start within another.
class TileRows {
 public:
  TileRows(const TileLayout& layout, int top, int tileTop = 0);

  /// Of local row `y`, at or below the first. Quickest when the rows are asked for in order.
  uint32_t OffsetOf(int y);

 private:
  int top_;
  uint32_t rowBytes_;
  uint32_t sizeMask_;
  bool isPowerOfTwo_;
  uint32_t first_;
  int row_ = 0;
  uint32_t offset_;
};

/// A run of a tile's pixels from `column` of the map on, in the row at `rowOffset`.
void ReadTile(const BlitPattern& pattern, int column, uint32_t rowOffset, PixelSpan pixels);

/// The same for a pattern of bits.
void ReadPatternBits(const Pattern& bits, int x, int y, uint32_t setPixel, uint32_t clearPixel, PixelSpan pixels);

}  // namespace hvml::pixels
