// The built-in colour tables.
#pragma once

#include <array>
#include <optional>

#include "hvml/color.h"

namespace hvml::imaging {

inline constexpr size_t kMaxIndexedColors = 256;

/// In the order of the bits of an EightColor.
inline constexpr std::array<RgbColor, 8> kEightColors = {{
    {0x0000, 0x0000, 0x0000},
    {0xFC00, 0xF37D, 0x052F},
    {0xF2D7, 0x0856, 0x84EC},
    {0xDD6B, 0x08C2, 0x06A2},
    {0x0241, 0xAB54, 0xEAFF},
    {0x0000, 0x8000, 0x11B0},
    {0x0000, 0x0000, 0xD400},
    {0xFFFF, 0xFFFF, 0xFFFF},
}};

struct StandardColorTable {
  /// None for the tables that follow the highlight colour: each of those is new.
  std::optional<int32_t> seed;
  size_t count = 0;
  std::array<ColorTableEntry, kMaxIndexedColors> entries{};

  std::span<const ColorTableEntry> Entries() const { return {entries.data(), count}; }
};

/// Nothing for an id that names no built-in table.
std::optional<StandardColorTable> MakeStandardTable(int id, const RgbColor& highlight);

constexpr bool IsGray(const RgbColor& color) { return color.red == color.green && color.green == color.blue; }

/// The largest difference of a component.
int ColorDistanceMax(const RgbColor& a, const RgbColor& b);

}  // namespace hvml::imaging
