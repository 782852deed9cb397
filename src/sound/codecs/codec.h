// What the sound codecs have in common.
//
// A codec is a small object that holds whatever state its stream has, with
//   kFormat, kPacketFrames, kPacketBytes     its format, and the size of one channel's packet
//   Encode(samples, frames, channels, out)   from interleaved host-order 16-bit samples
//   Decode(data, frames, channels, out)      to interleaved samples, signed 16-bit or unsigned 8-bit by `out`'s type
// `frames` is always a whole number of packets, and `channels` is 1 or 2.
#pragma once

#include <cstdint>
#include <type_traits>

namespace hvml::sound {

inline constexpr int kMaxChannels = 2;
/// Unsigned 8-bit samples are centred on this value.
inline constexpr uint8_t kUnsignedSilence = 0x80;

/// A signed 16-bit value as the chain's int16_t or uint8_t sample.
template <typename Sample>
constexpr Sample ToSample(int value) {
  if constexpr (std::is_same_v<Sample, uint8_t>) {
    return static_cast<uint8_t>((value >> 8) ^ kUnsignedSilence);
  } else {
    return static_cast<int16_t>(value);
  }
}

/// An unsigned 8-bit sample as the signed 16-bit value whose two bytes it fills.
constexpr int16_t WidenedSample(uint8_t sample) { return static_cast<int16_t>((sample ^ kUnsignedSilence) * 0x101); }

template <typename Codec>
constexpr int EncodedBytes(int frames, int channels) {
  return frames / Codec::kPacketFrames * Codec::kPacketBytes * channels;
}

}  // namespace hvml::sound
