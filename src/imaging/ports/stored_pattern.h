// The stored form of pixel patterns and colour cursors: a record whose handles are offsets, then what they lead to.
#pragma once

#include "hvml/pixel_maps.h"
#include "support/buffer.h"
#include "support/byte_reader.h"
#include "support/result.h"

namespace hvml::imaging {

inline constexpr int32_t kExpandedMapBytes = 22;

struct StoredPixelMap {
  PixelMapRecord map;  ///< Without pixels, colour table or extension.
  uint32_t colorTableOffset;
};

StoredPixelMap ReadStoredPixelMap(ByteReader& reader);

struct StoredColorTable {
  uint16_t flags = 0;
  Buffer<ColorTableEntry> entries;
};

Result<StoredColorTable> ReadStoredColorTable(ByteReader& reader);

struct StoredPattern {
  int16_t type;
  int16_t expansionState;
  PixelMapRecord map;
  ByteView pixels;          ///< At least all of the map's rows.
  StoredColorTable colors;  ///< No entries for direct pixels.
};

/// kBadParameter when the record, of `recordBytes`, or anything that it leads to lies outside the resource.
Result<StoredPattern> ParseStoredPattern(ByteView resource, size_t recordBytes);

}  // namespace hvml::imaging
