// While a flood spreads, a 0 in the destination marks a pixel that it has reached.
#include "imaging/transfer/flood_fill.h"

#include <algorithm>
#include <cstddef>

namespace hvml::imaging {
namespace {

constexpr uint16_t kReached = 0;
constexpr uint16_t kUnreached = 0xFFFF;
constexpr uint16_t kLeftmostPixel = 0x8000;
constexpr int kWordPixels = 16;
/// The top bit of a map's row bytes is no part of the count.
constexpr int kRowBytesBits = 0x7FFF;

// Both images are addressed in bytes from row to row, since their row bytes may differ, and in
// 16-bit words within a row.
struct Flood {
  const uint16_t* source;
  uint16_t* destination;
  int sourceRowBytes;
  int destinationRowBytes;
  int height;
  int words;
  /// What lies all round the area.
  uint16_t edge;

  const uint16_t* Boundaries(int y) const {
    // Masking drops the flag bit and the sign that it gives: row bytes of 0x8010 arrive as -32752
    // and count as 16.
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(source) +
                                             y * (sourceRowBytes & kRowBytesBits));
  }
  uint16_t* Row(int y) const {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(destination) +
                                       y * (destinationRowBytes & kRowBytesBits));
  }

  void Begin() const {
    for (int y = 0; y < height; ++y) std::fill_n(Row(y), words, kUnreached);
  }

  /// Lets the flood into one row from the row before it, if any, and along it. Answers whether it got anywhere new.
  template <bool kRightward>
  bool SpreadAlong(int y, const uint16_t* before) const {
    const uint16_t* boundaries = Boundaries(y);
    uint16_t* row = Row(y);
    bool spread = false;
    uint16_t behind = edge;
    for (int step = 0; step < words; ++step) {
      const int x = kRightward ? step : words - 1 - step;
      // A word full of boundaries would come out as kUnreached anyway, so it is passed over and
      // stops the flood for the word after it.
      if (row[x] != kReached && boundaries[x] == kUnreached) {
        behind = kUnreached;
        continue;
      }
      const uint16_t word = SpreadInWord<kRightward>(row[x], behind, before ? before[x] : edge, boundaries[x]);
      // Counts only bits that went from 1 to 0. Without this exact test the sweeps could not tell
      // when to stop.
      spread |= (row[x] & ~word) != 0;
      behind = row[x] = word;
    }
    return spread;
  }

  template <bool kRightward>
  static uint16_t SpreadInWord(uint16_t word, uint16_t behind, uint16_t before, uint16_t boundaries) {
    // Each round moves the flood one pixel on, until a round changes nothing. Rightward with word
    // 0xFFFF, behind 0, before 0xFFFF and boundaries 0x0800, the word goes 0x7FFF, 0x3FFF, 0x1FFF,
    // 0x0FFF and stays there: four pixels reached, up to the boundary.
    for (uint16_t last = kReached; word != last;) {
      last = word;
      const int neighbours = kRightward ? word >> 1 | behind << 15 : word << 1 | behind >> 15;
      word = static_cast<uint16_t>((neighbours & before & word) | boundaries);
    }
    return word;
  }

  bool Sweep(bool downward) const {
    bool spread = false;
    const uint16_t* before = nullptr;
    for (int step = 0; step < height; ++step) {
      const int y = downward ? step : height - 1 - step;
      // Going right and then left fills each run between boundaries completely, wherever the flood
      // entered it, before the next row looks at this one.
      spread |= SpreadAlong<true>(y, before);
      spread |= SpreadAlong<false>(y, before);
      before = Row(y);
    }
    return spread;
  }

  void Spread() const {
    // The first result is ignored, because a flood may only be able to spread upward. After that,
    // a sweep without progress means that neither direction has anything left to reach.
    Sweep(true);
    for (bool downward = false; Sweep(downward);) downward = !downward;
  }
};

}  // namespace

void SeedFillBits(const uint16_t* source, uint16_t* destination, int16_t sourceRowBytes, int16_t destinationRowBytes,
                  int16_t height, int16_t words, int16_t seedH, int16_t seedV) {
  if (height <= 0 || words <= 0) return;
  const Flood flood = {source, destination, sourceRowBytes, destinationRowBytes, height, words, kUnreached};
  flood.Begin();
  // The sign test on seedH is needed besides the division, as -1 / 16 is 0. Seed column 19 falls
  // in word 1 and clears bit 0x1000.
  if (seedV >= 0 && seedV < height && seedH >= 0 && seedH / kWordPixels < words) {
    flood.Row(seedV)[seedH / kWordPixels] &= ~(kLeftmostPixel >> seedH % kWordPixels);
    flood.Spread();
  }
  // Reached zeros become ones. With a seed outside, the rows are still all ones and turn to zero.
  for (int y = 0; y < height; ++y) {
    uint16_t* row = flood.Row(y);
    for (int x = 0; x < words; ++x) row[x] = ~row[x];
  }
}

void ComputeEnclosedMask(const uint16_t* source, uint16_t* destination, int16_t sourceRowBytes,
                         int16_t destinationRowBytes, int16_t height, int16_t words) {
  if (height <= 0 || words <= 0) return;
  // A reached edge lets the flood in from all four sides. What stays 1 is the boundaries and what
  // they enclose, so no inversion follows.
  const Flood flood = {source, destination, sourceRowBytes, destinationRowBytes, height, words, kReached};
  flood.Begin();
  flood.Spread();
}

}  // namespace hvml::imaging
