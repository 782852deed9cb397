// The tables of the fast converters. Each pixel adds two samples, so luma runs to 510 and chroma from -256 to 254.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "support/bytes.h"
#include "support/pixel_format.h"

namespace hvml::codecs::yuv {

/// Rounded to a double on the x87 too, as is ToByte's argument.
inline double Power(double base, double exponent) {
  const volatile double power = std::pow(base, exponent);
  return power;
}

inline uint8_t ToByte(double value) {
  const volatile double rounded = value;
  return static_cast<uint8_t>(std::clamp(+rounded, 0.0, 255.0));
}

/// What chroma adds to the luma of each channel.
struct ChromaOffsets {
  ptrdiff_t red;
  ptrdiff_t green;
  ptrdiff_t blue;
};

struct ChromaTerms {
  int16_t ofV[2];  ///< For red and for green.
  int16_t ofU[2];  ///< For blue and for green.
};
/// The chroma sums of two samples run from kLowestChromaSum up to, not including, its negation.
inline constexpr int kLowestChromaSum = -256;
/// Indexed by a chroma sum less kLowestChromaSum.
using ChromaTable = std::array<ChromaTerms, 2 * -kLowestChromaSum>;
extern const ChromaTable kChromaTerms;

inline ChromaOffsets OffsetsOf(const ChromaTable& terms, ptrdiff_t uSum, ptrdiff_t vSum) {
  const auto& ofU = terms[uSum - kLowestChromaSum].ofU;
  const auto& ofV = terms[vSum - kLowestChromaSum].ofV;
  return {ofV[0], ptrdiff_t{ofU[1]} + ofV[1], ofU[0]};
}

/// The luma cell of an index table, times 4, for a luma sum that dithering may have pushed from -24 to 527.
struct LumaCells {
  uint8_t operator[](ptrdiff_t sum) const { return cells[sum + kBelowZero]; }

  static constexpr int kBelowZero = 24;
  std::array<uint8_t, kBelowZero + 528> cells;
};
extern const LumaCells kLumaCells;

/// From a sum, which chroma and dithering may have pushed out of range, to a byte.
class Ramp {
 public:
  /// `gamma` is 8.8.
  static Ramp OfIntensity(int gamma);
  /// To the indices of the standard grey table, which begins with white.
  static Ramp OfGray(int gamma);

  uint8_t operator[](ptrdiff_t sum) const { return values_[sum + kBelowZero]; }

 private:
  static constexpr int kBelowZero = 512;
  std::array<uint8_t, kBelowZero + 1024> values_;
};

/// For 32 x 32 cells of chroma and 16 of luma, four indices whose colours average to the cell's.
inline constexpr size_t kIndexTableBytes = 0x10000;

constexpr int IndexTablePlace(int lumaCell, int uSum, int vSum, int phase) {
  return (uSum & 0x1F0) << 7 | (vSum & 0x1F0) << 2 | lumaCell | phase;
}

struct IndexedDevice {
  std::array<uint32_t, 256> colors;
  ByteView inverse;  ///< The nearest index for each cell of `resolution` bits of red, green and blue.
  int resolution;
};

void BuildIndexTable(const Ramp& ramp, const IndexedDevice& device, ByteSpan table);

}  // namespace hvml::codecs::yuv
