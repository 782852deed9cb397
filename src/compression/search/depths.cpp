#include "compression/search/depths.h"

#include <algorithm>

#include "hvml/codec_records.h"

namespace hvml::compression {
namespace {

// The depths to settle for, best first.
constexpr int16_t kForColor[] = {1, 2, 4, 8, 16, 32, 24, 33, 34, 36, 40};
constexpr int16_t kForGray[] = {33, 1, 34, 2, 36, 4, 40, 8, 16, 32, 24};

/// 0 for a number that is no depth.
uint16_t BitOfDepth(int16_t depth) {
  const auto place = std::ranges::find(kCodecFormatDepths, depth);
  return place == std::end(kCodecFormatDepths) ? 0 : 1 << (place - kCodecFormatDepths);
}

}  // namespace

int16_t NearestSupportedDepth(uint16_t formatCapabilities, int16_t depth) {
  if (BitOfDepth(depth) == 0) return 0;
  if (formatCapabilities & BitOfDepth(depth)) return depth;

  for (const int16_t candidate : depth > kGrayDepthBias ? kForGray : kForColor) {
    // 24 bits hold all the colour that 32 do.
    const bool isDeepEnough = BitsOfDepth(candidate) >= std::min(BitsOfDepth(depth), 24);
    if (isDeepEnough && (formatCapabilities & BitOfDepth(candidate))) return candidate;
  }
  return 0;
}

}  // namespace hvml::compression
