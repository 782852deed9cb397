// Codebook entries as the destination's pixels, scaled and dithered, so that drawing a block is only copying.
#pragma once

#include "codecs/cvid/format.h"

namespace hvml::codecs::cvid {

struct Entry {
  std::array<uint8_t, 4> y;
  int8_t u;
  int8_t v;
  bool isIndexed;
};

enum class Scale : uint8_t { kActual, kDouble, kHalf };

/// All that the look of a tile depends on.
struct Rendering {
  PixelFormat format;
  Scale scale;
  bool dithers;  ///< Onto 16 bits.
  /// The entries of the colour index table, if there is one: for indexed entries, or else for colours on 8 bits.
  const uint32_t* table;
  bool tableIsForIndices;
  uint32_t tableGeneration;  ///< Tells a new table from an old one at the same address.

  /// 0 for a format that the codec does not draw.
  int PixelBytes() const;
  constexpr int BlockSide() const { return scale == Scale::kActual ? kBlockSide : scale == Scale::kDouble ? 8 : 2; }
  /// A V1 tile is a whole block, and a V4 tile a quarter. At half size a V4 tile has a pixel for each quarter.
  constexpr int TileSide(bool isV1) const { return isV1 || scale == Scale::kHalf ? BlockSide() : BlockSide() / 2; }
  int TileBytes(bool isV1) const { return TileSide(isV1) * TileSide(isV1) * PixelBytes(); }
  bool CanRender(bool isIndexed) const;

  friend bool operator==(const Rendering&, const Rendering&) = default;
};

using TileMaker = void (*)(const Entry& entry, const Rendering& rendering, uint8_t* tile);

/// For a rendering with a format that the codec draws.
TileMaker ChooseTileMaker(const Rendering& rendering, bool isV1);

}  // namespace hvml::codecs::cvid
