// Inverse tables: from a colour to the nearest entry of a colour table.
#pragma once

#include "hvml/color.h"
#include "support/bytes.h"

namespace hvml::imaging {

inline constexpr int kMinInverseResolution = 3;
inline constexpr int kDefaultInverseResolution = 4;
inline constexpr int kMaxInverseResolution = 5;
inline constexpr uint16_t kGrayInverseTable = 0x8000;

/// What follows the cells.
struct InverseTableTail {
  uint16_t hiddenCount;  ///< Entries that found their cell taken.
  uint16_t flags;
  uint16_t reserved;
  /// For each entry the next one in its cell, in a circle. In a grey table, the entry for each grey level.
  uint8_t links[256];
  /// In a grey table, the low byte of each of those entries' red.
  uint8_t grayLevels[256];
};

constexpr size_t InverseCellCount(int resolution) { return size_t{1} << 3 * resolution; }
constexpr size_t InverseTableBytes(int resolution) {
  return sizeof(InverseTable) + InverseCellCount(resolution) + sizeof(InverseTableTail);
}

constexpr size_t InverseCellOf(const RgbColor& color, int resolution) {
  const int drop = 16 - resolution;
  return ((color.red >> drop) << resolution | color.green >> drop) << resolution | color.blue >> drop;
}

/// A table that has been built.
struct InverseTableView {
  int resolution;
  ByteView cells;
  const InverseTableTail* tail;

  static InverseTableView Of(const InverseTable& table) {
    const ByteView cells(reinterpret_cast<const uint8_t*>(&table + 1), InverseCellCount(table.resolution));
    return {table.resolution, cells, reinterpret_cast<const InverseTableTail*>(cells.data() + cells.size())};
  }

  bool IsGray() const { return tail->flags & kGrayInverseTable; }

  /// The entry of `colors`, the table that this one was built from, that comes nearest; hidden entries are found too.
  uint8_t Find(const RgbColor& color, std::span<const ColorTableEntry> colors) const;
};

/// Fills the InverseTableBytes(resolution) bytes that start at `table` from the first 256 colours.
Error FillInverseTable(InverseTable& table, int resolution, int32_t seed, std::span<const ColorTableEntry> colors);

}  // namespace hvml::imaging
