// What codecs need to know about the maps that they are handed.
#pragma once

#include "hvml/pixel_formats.h"
#include "hvml/pixel_maps.h"

namespace hvml::codecs {

/// The map's four-character format if it has one, and otherwise its pixel size.
inline PixelFormat FormatOf(const PixelMapRecord& map) {
  return IsFourCharacterFormat(map.pixelFormat) ? map.pixelFormat : FormatOfDepth(map.pixelSize);
}

inline bool IsHostDrawn(const PixelMapRecord& map) {
  return map.extension && *map.extension && ((*map.extension)->flags & kHostDrawn);
}

/// 0 for no table.
inline int32_t SeedOf(ColorTableHandle table) { return table && *table ? (*table)->seed : 0; }

/// The depth number of 256 grey levels.
inline constexpr int16_t kGray8Depth = kGrayDepthBias + 8;

/// Whether the map is indexed by the standard grey table of its depth, whose seed is that grey depth's number.
inline bool HasGrayTable(const PixelMapRecord& map) {
  return map.pixelSize <= 8 && SeedOf(map.colorTable) == map.pixelSize + kGrayDepthBias;
}

/// The byte that holds the pixel at `point`.
inline uint8_t* AddressOfPixel(const PixelMapRecord& map, Point point) {
  const ptrdiff_t row = point.v - map.bounds.top;
  const ptrdiff_t column = point.h - map.bounds.left;
  return map.baseAddress + row * map.RowBytes() + (column * map.pixelSize >> 3);
}

}  // namespace hvml::codecs
