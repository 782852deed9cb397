// The arithmetic of the alpha modes, on wide pixels. Every result has an alpha of 0.
#pragma once

#include <algorithm>

#include "hvml/transfer_modes.h"
#include "support/pixel_format.h"

namespace hvml::codecs {

inline constexpr uint32_t kOpaque = 255;

/// One channel of a source over a destination, on a scale of 255 x 255.
template <int kMode>
constexpr uint32_t BlendedChannel(uint32_t source, uint32_t alpha, uint32_t destination) {
  const uint32_t clear = kOpaque - alpha;
  const uint32_t behind = destination * clear;
  if constexpr (kMode == kModeAlphaStraight) return source * alpha + behind;
  if constexpr (kMode == kModeAlphaWhite) return (std::max(source, clear) - clear) * kOpaque + behind;
  if constexpr (kMode == kModeAlphaBlack) return std::min(source * kOpaque + behind, kOpaque * kOpaque);
}

/// `source` at the given weight over `destination`. Red and blue are worked out together, in the halves of one word.
constexpr uint32_t Mix(uint32_t source, uint32_t weight, uint32_t destination) {
  constexpr uint32_t kRedAndBlue = 0x00FF00FF;
  constexpr uint32_t kGreen = 0x0000FF00;
  const uint32_t rest = kOpaque - weight;
  const uint32_t redAndBlue = (source & kRedAndBlue) * weight + (destination & kRedAndBlue) * rest;
  const uint32_t green = GreenOf(source) * weight + GreenOf(destination) * rest;
  // Up to 255 x 255, n / 255 is exactly (n + n / 256 + 1) / 256.
  return ((redAndBlue + (redAndBlue >> 8 & kRedAndBlue) + 0x00010001) >> 8 & kRedAndBlue) |
         ((green + (green >> 8) + 1) & kGreen);
}

template <int kMode>
constexpr uint32_t Blend(uint32_t source, uint32_t destination) {
  if constexpr (kMode == kModeAlphaStraight) return Mix(source, AlphaOf(source), destination);
  const auto channel = [=](auto of) {
    return BlendedChannel<kMode>(of(source), AlphaOf(source), of(destination)) / 255;
  };
  return Argb(0, channel(RedOf), channel(GreenOf), channel(BlueOf));
}

/// The same with a 5-5-5 result.
template <int kMode>
constexpr uint32_t BlendTo555(uint32_t source, uint32_t destination) {
  constexpr uint32_t kToFiveBits = 2047;
  const auto channel = [=](auto of) {
    return BlendedChannel<kMode>(of(source), AlphaOf(source), of(destination)) / kToFiveBits;
  };
  return Rgb555(channel(RedOf), channel(GreenOf), channel(BlueOf));
}

/// The top five bits of each channel of a wide pixel.
inline constexpr uint32_t kFiveBitChannels = 0xF8F8F8;

}  // namespace hvml::codecs
