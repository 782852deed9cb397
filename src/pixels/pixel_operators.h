// What each transfer mode makes of one source pixel `s` and one destination pixel `d`.
#pragma once

#include <algorithm>

#include "pixels/bits_description.h"

namespace hvml::pixels {

struct Operands {
  /// The bits of a pixel that carry its colour.
  uint32_t mask;
  /// The colours that an operator paints or compares with.
  uint32_t a;
  uint32_t b;
  /// Of the arithmetic modes: blue, green and red, in the order of their places in a pixel.
  uint32_t weights[3];
};

// The boolean operators treat every bit alike, and so work on indices and on colours. The Paint and Select forms differ
// only in the bits outside the mask.

constexpr uint32_t OpNotSource(const Operands& k, uint32_t s, uint32_t) { return k.mask ^ s; }
constexpr uint32_t OpColorize(const Operands& k, uint32_t s, uint32_t) { return ((k.mask ^ s) & k.a) | (k.b & s); }
constexpr uint32_t OpOr(const Operands&, uint32_t s, uint32_t d) { return d | s; }
constexpr uint32_t OpAnd(const Operands&, uint32_t s, uint32_t d) { return d & s; }
constexpr uint32_t OpXor(const Operands&, uint32_t s, uint32_t d) { return d ^ s; }
constexpr uint32_t OpXorNot(const Operands& k, uint32_t s, uint32_t d) { return k.mask ^ d ^ s; }
constexpr uint32_t OpOrNotSource(const Operands& k, uint32_t s, uint32_t d) { return (k.mask ^ s) | d; }
constexpr uint32_t OpAndNotSource(const Operands& k, uint32_t s, uint32_t d) { return (k.mask ^ s) & d; }
constexpr uint32_t OpPaintWhereSet(const Operands& k, uint32_t s, uint32_t d) { return ((k.mask ^ s) & d) | (k.a & s); }
constexpr uint32_t OpPaintWhereClear(const Operands& k, uint32_t s, uint32_t d) {
  return ((k.mask ^ s) & k.a) | (d & s);
}
constexpr uint32_t OpSelectWhereSet(const Operands& k, uint32_t s, uint32_t d) {
  return ((k.mask ^ s) & (d ^ k.a)) ^ k.a;
}
constexpr uint32_t OpSelectWhereClear(const Operands& k, uint32_t s, uint32_t d) { return ((d ^ k.a) & s) ^ k.a; }

// In these `a` is the back pixel and `b` the highlight pixel.

constexpr uint32_t OpTransparent(const Operands& k, uint32_t s, uint32_t d) { return s == k.a ? d : s; }

constexpr uint32_t OpHighlight(const Operands& k, uint32_t s, uint32_t d) {
  if (s == k.a) return d;
  return d == k.a ? k.b : d == k.b ? k.a : d;
}

/// For a solid pattern, which highlights everywhere.
constexpr uint32_t OpHighlightAll(const Operands& k, uint32_t, uint32_t d) {
  const uint32_t color = d & k.mask;
  return color == k.a ? k.b : color == k.b ? k.a : d;
}

/// The operators on colours of three components of `kBits` bits.
template <int kBits>
struct Arithmetic {
  static constexpr uint32_t kLargest = (1 << kBits) - 1;
  static constexpr uint32_t kLowBits = 1 | 1 << kBits | 1 << 2 * kBits;
  static constexpr uint32_t kHighBits = kLowBits << (kBits - 1);
  static constexpr uint32_t kAllBits = kLowBits * kLargest;
  static constexpr uint32_t kFullWeight = 0x10000;

  /// Builds a colour from `combine(source component, destination component, weight)`.
  template <typename Combine>
  static constexpr uint32_t ByComponent(const Operands& k, uint32_t s, uint32_t d, Combine combine) {
    const auto component = [&](int place) {
      const int shift = place * kBits;
      return combine(s >> shift & kLargest, d >> shift & kLargest, k.weights[place]) << shift;
    };
    return component(0) | component(1) | component(2);
  }

  static constexpr uint32_t Limit(uint32_t weight) { return weight >> (16 - kBits); }

  static constexpr uint32_t OpBlend(const Operands& k, uint32_t s, uint32_t d) {
    if (s == d) return s;
    return ByComponent(k, s, d, [](uint32_t from, uint32_t to, uint32_t weight) {
      return (from * weight + to * (kFullWeight - weight)) / kFullWeight;
    });
  }

  static constexpr uint32_t OpAddPin(const Operands& k, uint32_t s, uint32_t d) {
    return ByComponent(k, s, d,
                       [](uint32_t from, uint32_t to, uint32_t weight) { return std::min(to + from, Limit(weight)); });
  }

  static constexpr uint32_t OpSubtractPin(const Operands& k, uint32_t s, uint32_t d) {
    return ByComponent(
        k, s, d, [](uint32_t from, uint32_t to, uint32_t weight) { return std::max(to, from + Limit(weight)) - from; });
  }

  static constexpr uint32_t OpMax(const Operands& k, uint32_t s, uint32_t d) {
    return ByComponent(k, s, d, [](uint32_t from, uint32_t to, uint32_t) { return std::max(from, to); });
  }

  static constexpr uint32_t OpMin(const Operands& k, uint32_t s, uint32_t d) {
    return ByComponent(k, s, d, [](uint32_t from, uint32_t to, uint32_t) { return std::min(from, to); });
  }

  // These treat all three components at once, holding back the one bit of each that could spill into its neighbour.

  static constexpr uint32_t OpAverage(const Operands&, uint32_t s, uint32_t d) {
    constexpr uint32_t kUpperBits = kAllBits & ~kLowBits;
    return (s & d & kLowBits) + ((s & kUpperBits) + (d & kUpperBits)) / 2;
  }

  static constexpr uint32_t OpAddOver(const Operands&, uint32_t s, uint32_t d) {
    constexpr uint32_t kLowerBits = kAllBits & ~kHighBits;
    return ((d & kLowerBits) + (s & kLowerBits)) ^ ((d ^ s) & kHighBits);
  }

  static constexpr uint32_t OpSubtractOver(const Operands&, uint32_t s, uint32_t d) {
    constexpr uint32_t kLowerBits = kAllBits & ~kHighBits;
    return ((d | kHighBits) - (s & kLowerBits)) ^ (~(d ^ s) & kHighBits);
  }
};

/// An operator, applied along a row. The results replace the destination pixels.
using RowOperator = void (*)(const Operands& operands, const uint32_t* source, PixelSpan destination);

template <uint32_t kOperator(const Operands&, uint32_t, uint32_t)>
void OperateOnRow(const Operands& operands, const uint32_t* source, PixelSpan destination) {
  const Operands k = operands;  // A copy, which the stores below cannot change, stays in registers.
  for (uint32_t& pixel : destination) pixel = kOperator(k, *source++, pixel);
}

}  // namespace hvml::pixels
