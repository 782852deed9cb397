#include "sound/codecs/g711.h"

#include <bit>
#include <cstdlib>

namespace hvml::sound {
namespace {

// What each law inverts in a code word, in which a set top bit means negative.
constexpr int kALawInversion = 0xD5;
constexpr int kMuLawInversion = 0xFF;
constexpr int kNegative = 0x80;

constexpr int kMuLawBias = 0x84;
/// Stands in for the all-zero byte, which some lines cannot carry.
constexpr uint8_t kMuLawZeroTrap = 0x02;

constexpr int Segment(int magnitude) { return static_cast<int>(std::bit_width(static_cast<unsigned>(magnitude) >> 8)); }

constexpr int CodeWord(int16_t sample, int segment, int mantissa) {
  return (sample < 0 ? kNegative : 0) | segment << 4 | (mantissa & 0xF);
}

/// `magnitudeOf(segment, mantissa)` gives the middle of the interval that a code word stands for.
constexpr G711Table ExpansionTable(int inversion, auto magnitudeOf) {
  G711Table table{};
  for (int byte = 0; byte < 256; ++byte) {
    const int word = byte ^ inversion;
    const int magnitude = magnitudeOf(word >> 4 & 7, word & 0xF);
    table[byte] = static_cast<int16_t>(word & kNegative ? -magnitude : magnitude);
  }
  return table;
}

}  // namespace

uint8_t EncodeALaw(int16_t sample) {
  const int magnitude = std::min<int>(std::abs(sample), INT16_MAX);
  const int segment = Segment(magnitude);
  return CodeWord(sample, segment, magnitude >> (std::max(segment, 1) + 3)) ^ kALawInversion;
}

uint8_t EncodeMuLaw(int16_t sample) {
  const int biased = std::min<int>(std::abs(sample) + kMuLawBias, INT16_MAX);
  const int segment = Segment(biased);
  const uint8_t byte = CodeWord(sample, segment, biased >> (segment + 3)) ^ kMuLawInversion;
  return byte == 0 ? kMuLawZeroTrap : byte;
}

constexpr G711Table kALawSamples = ExpansionTable(kALawInversion, [](int segment, int mantissa) {
  const int middle = mantissa << 4 | 8;
  return segment == 0 ? middle : (0x100 | middle) << (segment - 1);
});

constexpr G711Table kMuLawSamples = ExpansionTable(kMuLawInversion, [](int segment, int mantissa) {
  return (((mantissa << 3) + kMuLawBias) << segment) - kMuLawBias;
});

}  // namespace hvml::sound
