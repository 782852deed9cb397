// Patterns: eight rows of eight bits, or pixel patterns in colour.
#pragma once

#include "hvml/call.h"

namespace hvml {

enum PixelPatternType : int16_t {
  kPortOwnedPattern = 0,  ///< A one-bit pattern that a colour port made for itself, and frees.
  kFullPixelPattern = 1,
  kRgbPattern = 2,  ///< Stands for the colour in entry kRgbPatternEntry of its map's colour table.
  kDitheredPixelPattern = 3,
};
inline constexpr int kRgbPatternEntry = 4;
/// The expansion state of a pattern whose expanded data must be built again.
inline constexpr int16_t kPatternNotExpanded = -1;

#pragma pack(push, 2)

/// A set bit takes the fore colour. The high bit of a row is its leftmost pixel.
struct Pattern {
  uint8_t rows[8];

  friend constexpr bool operator==(const Pattern&, const Pattern&) = default;
};

struct PixelPatternRecord {
  int16_t type;  ///< A PixelPatternType.
  PixelMapHandle map;
  Handle data;
  Handle expandedData;
  int16_t expansionState;
  Handle expandedMap;
  Pattern fallback;  ///< For classic ports and one-bit destinations.
};
static_assert(OnTarget(sizeof(PixelPatternRecord) == 28));

#pragma pack(pop)

using PixelPatternHandle = PixelPatternRecord**;

inline constexpr Pattern kWhitePattern = {};
inline constexpr Pattern kBlackPattern = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr Pattern kGrayPattern = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
inline constexpr Pattern kLightGrayPattern = {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22};
inline constexpr Pattern kDarkGrayPattern = {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD};

/// A new, blank pixel pattern; null on failure.
inline constexpr Call<30, 142, PixelPatternHandle()> AllocPixelPatternRecord;
/// Frees the pattern with all its parts, and takes it out of every open colour port. A null handle is ignored.
inline constexpr Call<30, 143, void(PixelPatternHandle pattern)> FreePixelPatternHandle;
/// Copies the pattern into the destination's own handles. kBadParameter when either is null.
inline constexpr Call<30, 144, void(PixelPatternHandle source, PixelPatternHandle destination)> CopyPixelPatternHandle;
/// A new pattern from the 'ppat' resource of this id; null on failure.
inline constexpr Call<30, 147, PixelPatternHandle(int16_t id)> LoadPixelPatternResource;
/// Makes the pattern stand for a colour, which devices that lack it approximate.
inline constexpr Call<30, 148, void(PixelPatternHandle pattern, const RgbColor* color)> MakeRgbPixelPattern;

}  // namespace hvml
