// What the engine needs of the current device to turn colours into pixels.
#pragma once

#include <array>
#include <optional>

#include "pixels/bits_description.h"

namespace hvml::pixels {

/// Something for each value of an indexed pixel: another pixel, or a colour.
using PixelTable = std::array<uint32_t, 256>;

/// What the weights of LuminanceSum add up to.
inline constexpr uint32_t kLuminanceWeights = 16;

/// kLuminanceWeights times the brightness of a colour, on the scale of its components.
constexpr uint32_t LuminanceSum(uint32_t red, uint32_t green, uint32_t blue) { return 5 * red + 9 * green + 2 * blue; }

/// The way from a colour to the nearest index. For a device that has none, every colour is index 0.
struct InverseLookup {
  static constexpr uint8_t kOnlyCell = 0;

  /// How many top bits of each component choose a cell: at most 5.
  int resolution = 0;
  const uint8_t* cells = &kOnlyCell;
  /// The index for each of 256 grey levels; null unless the device shows nothing but greys.
  const uint8_t* grayLevels = nullptr;

  /// For components of `bits` bits.
  uint32_t IndexOf(uint32_t red, uint32_t green, uint32_t blue, int bits = 8) const {
    const int dropped = bits - resolution;
    return cells[((red >> dropped) << resolution | green >> dropped) << resolution | blue >> dropped];
  }
};

struct DeviceColors {
  std::span<const ColorTableEntry> entries;
  InverseLookup inverse;
  /// Clients have hooked the matching of colours, so that even direct pixels must go through `pixelOf`.
  bool hasSearchRoutines = false;
  uint32_t (*pixelOf)(RgbColor color) = nullptr;
  /// Nothing when the port has no such entry. May be null.
  std::optional<uint32_t> (*pixelOfPaletteEntry)(int entry) = nullptr;
};

}  // namespace hvml::pixels
