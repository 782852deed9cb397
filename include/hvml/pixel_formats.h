// The codes that name how pixels lie in memory.
#pragma once

#include "hvml/types.h"

namespace hvml {

/// A depth number or a four-character code. Components may register further codes.
enum class PixelFormat : uint32_t {
  kNone = 0,

  // Indices into a colour table, the leftmost pixel of a byte in its most significant bits.
  kIndexed1 = 1,
  kIndexed2 = 2,
  kIndexed4 = 4,
  kIndexed8 = 8,

  // The same, with a table that runs from white to black.
  kGray1 = 33,
  kGray2 = 34,
  kGray4 = 36,
  kGray8 = 40,

  kB555 = 16,         ///< A spare bit and five bits each of red, green and blue; the high byte first.
  kL555 = "L555"_cc,  ///< The same value, the low byte first.
  kL565 = "L565"_cc,  ///< Five bits of red, six of green and five of blue; the low byte first.

  // A byte to a channel, named in memory order.
  kRgb = 24,
  kBgr = "24BG"_cc,
  kArgb = 32,
  kBgra = "BGRA"_cc,
  kAbgr = "ABGR"_cc,
  kRgba = "RGBA"_cc,

  // Luminance for every pixel and chrominance for every pair. Codecs draw into these; the imaging layer does not.
  kYuvs = "yuvs"_cc,
  kYuvu = "yuvu"_cc,
};

/// A grey depth number is this much more than its bits per pixel.
inline constexpr int kGrayDepthBias = 32;

constexpr PixelFormat FormatOfDepth(int depth) { return static_cast<PixelFormat>(depth); }

constexpr bool IsFourCharacterFormat(PixelFormat format) { return static_cast<uint32_t>(format) >> 24 != 0; }

/// The bits per pixel of a depth number, grey or not.
constexpr int BitsOfDepth(int depth) { return depth > kGrayDepthBias ? depth - kGrayDepthBias : depth; }

/// The bits per pixel of a format named above; 0 for any other code.
constexpr int DepthOf(PixelFormat format) {
  using enum PixelFormat;
  // clang-format off
  switch (format) {
    case kIndexed1: case kGray1: return 1;
    case kIndexed2: case kGray2: return 2;
    case kIndexed4: case kGray4: return 4;
    case kIndexed8: case kGray8: return 8;
    case kB555: case kL555: case kL565: case kYuvs: case kYuvu: return 16;
    case kRgb: case kBgr: return 24;
    case kArgb: case kBgra: case kAbgr: case kRgba: return 32;
    default: return 0;
  }
  // clang-format on
}

constexpr bool IsIndexed(PixelFormat format) { return DepthOf(format) != 0 && DepthOf(format) <= 8; }
constexpr bool IsGray(PixelFormat format) { return IsIndexed(format) && format >= PixelFormat::kGray1; }

/// The indexed format whose pixels lie as those of a grey format do; any other format itself.
constexpr PixelFormat WithoutGray(PixelFormat format) {
  return IsGray(format) ? FormatOfDepth(DepthOf(format)) : format;
}

}  // namespace hvml
