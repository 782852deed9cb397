// An area of pixels as the engine sees it, and the one way to reach its pixels whatever their format.
//
// The engine computes on canonical pixels, one to a 32-bit word: an index, a 1-5-5-5 value, or 0xAARRGGBB.
#pragma once

#include <memory>
#include <span>

#include "hvml/color.h"
#include "hvml/pixel_formats.h"

namespace hvml::pixels {

using PixelSpan = std::span<uint32_t>;
using PixelView = std::span<const uint32_t>;

/// The seed of the table of bit maps: 0 is white and 1 is black.
inline constexpr int32_t kStandardOneBitSeed = 1;

/// A colour table, cut to the entries that its block really holds. A map without one has no entries.
struct ColorTableView {
  int32_t seed = kStandardOneBitSeed;
  uint16_t flags = 0;
  std::span<const ColorTableEntry> entries;
};

inline constexpr ColorTableEntry kWhiteThenBlack[] = {{0, kWhiteRgb}, {1, kBlackRgb}};
inline constexpr ColorTableView kStandardOneBitColorTable = {kStandardOneBitSeed, kDeviceColorTable, kWhiteThenBlack};

struct BlitBitsDescription;

/// How a map's pixels are reached. (x, y) is the first of a run that lies inside the bounds. Maps in memory have one
/// of these for each format; a map that only the host can draw brings its own.
struct PixelAccess {
  void (*read)(const BlitBitsDescription& bits, int x, int y, PixelSpan pixels);
  void (*write)(const BlitBitsDescription& bits, int x, int y, PixelView pixels);
  void (*fill)(const BlitBitsDescription& bits, int x, int y, int count, uint32_t pixel);
};

struct BlitBitsDescription {
  uint8_t* baseAddress = nullptr;
  int rowBytes = 0;
  /// Every pixel inside these may be read and written.
  Rect bounds = {};
  /// Always one of kDrawableFormats.
  PixelFormat format = PixelFormat::kIndexed1;
  /// The bits of a canonical pixel: 1, 2, 4, 8, 16, or 32, which is also what the 24-bit formats count as.
  int depth = 1;
  ColorTableView colorTable;
  const PixelAccess* access = nullptr;
  bool isHostDrawn = false;
  bool isScreen = false;
  /// Whatever must be held for the pixels to be within reach: the lock of a surface, or the context of a window.
  std::shared_ptr<void> connection;

  bool IsIndexed() const { return depth <= 8; }
  bool IsStandardOneBit() const { return depth == 1 && colorTable.seed == kStandardOneBitSeed; }

  /// Only for a map that is not host-drawn.
  uint8_t* Row(int y) const { return baseAddress + static_cast<ptrdiff_t>(y - bounds.top) * rowBytes; }
  int Column(int x) const { return x - bounds.left; }

  void Read(int x, int y, PixelSpan pixels) const { access->read(*this, x, y, pixels); }
  void Write(int x, int y, PixelView pixels) const { access->write(*this, x, y, pixels); }
  void Fill(int x, int y, int count, uint32_t pixel) const { access->fill(*this, x, y, count, pixel); }
};

/// The layout of a pixel map's pixels. The pixel size holds where the format code is unknown or contradicts it.
PixelFormat DrawableFormat(PixelFormat code, int pixelSize);

/// Pixels in memory, without a colour table. The bounds are cut to the columns that the rows have room for.
BlitBitsDescription DescribePixels(void* baseAddress, int rowBytes, const Rect& bounds, PixelFormat format);

/// The same for a bit map, with the standard table.
BlitBitsDescription DescribeBitMap(void* baseAddress, int rowBytes, const Rect& bounds);

/// Pixels that only `access` can reach.
BlitBitsDescription DescribeHostPixels(const PixelAccess& access, const Rect& bounds, PixelFormat format);

/// One pixel; 0 outside the map.
uint32_t ReadPixelValue(const BlitBitsDescription& bits, Point where);
/// Does nothing outside the map.
void WriteDestPixelValue(const BlitBitsDescription& bits, Point where, uint32_t pixel);

}  // namespace hvml::pixels
