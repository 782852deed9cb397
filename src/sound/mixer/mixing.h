// Mixing samples: unsigned 8-bit ones through tables, and 16-bit ones in a wide stereo sum.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sound/codecs/codec.h"

namespace hvml::sound {

inline constexpr uint16_t kUnitVolume = 0x100;

/// 8.8 for each side.
struct Volume {
  uint16_t left = kUnitVolume;
  uint16_t right = kUnitVolume;

  static constexpr Volume FromWord(uint32_t word) { return {uint16_t(word), uint16_t(word >> 16)}; }
  constexpr uint32_t ToWord() const { return uint32_t{right} << 16 | left; }
  constexpr bool IsUnit() const { return *this == Volume{}; }

  friend constexpr bool operator==(Volume, Volume) = default;
};

/// What each unsigned sample becomes at a volume.
struct VolumeTable {
  explicit VolumeTable(Volume volume = {});

  std::array<uint8_t, 256> left;
  std::array<uint8_t, 256> right;
};

struct UnsignedVoice {
  const uint8_t* samples;
  int channels;
  const VolumeTable* volume;
};

/// Sums the voices, bending the sum softly into range; no voices give silence. `out` must have room for stereo
/// whatever `channels` says. The voices are left in no particular order.
void MixUnsigned(std::span<UnsignedVoice> voices, int frames, int channels, uint8_t* out);

struct StereoSum {
  int32_t left;
  int32_t right;
};

/// Starts the sum with unsigned samples, widened so that full scale stays full scale.
void WidenUnsigned(const uint8_t* samples, int channels, std::span<StereoSum> sum);
/// Adds host-order 16-bit samples.
void AddSamples(const uint8_t* samples, int channels, Volume volume, std::span<StereoSum> sum);
void ClipSum(std::span<const StereoSum> sum, int channels, int16_t* out);

}  // namespace hvml::sound
