// What the user has chosen for an output device, and how that is fitted to what the hardware can play.
#pragma once

#include <optional>

#include "hvml/sound.h"
#include "sound/codecs/codec.h"
#include "sound/ratio.h"
#include "support/bytes.h"

namespace hvml::sound {

constexpr SoundRate RateOf(uint32_t hertz) { return hertz << 16; }

/// Largest first.
inline constexpr SoundRate kCommonRates[] = {RateOf(44100), RateOf(22050), RateOf(11025)};

#pragma pack(push, 2)
/// A stored record, in host order. That of DirectSound ends before `bufferCount`.
struct DeviceSettings {
  int32_t version = 2;
  SoundRate sampleRate = RateOf(22050);
  int32_t sampleSize = 8;
  int32_t channelCount;
  uint32_t volume = kFullOutputVolume;
  Flag changed = false;  ///< Since the record was last stored.
  Flag muted = false;
  uint32_t bufferMilliseconds;
  uint32_t bufferCount;

  int FrameBytes() const { return sampleSize / 8 * channelCount; }
  uint32_t BytesPerSecond() const { return HertzOf(sampleRate) * FrameBytes(); }
  uint32_t Milliseconds(uint64_t bytes) const { return static_cast<uint32_t>(bytes * 1000 / BytesPerSecond()); }
  uint8_t SilentByte() const { return sampleSize == 8 ? kUnsignedSilence : 0; }
  uint32_t AudibleVolume() const { return muted ? 0 : volume; }

  friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};
static_assert(sizeof(DeviceSettings) == 30);
#pragma pack(pop)

/// What the record lacks takes its default.
DeviceSettings ReadSettings(ByteView stored, const DeviceSettings& defaults);
/// Gives the default to every field that no device could work with.
void RepairSettings(DeviceSettings& settings, const DeviceSettings& defaults);
/// The longest buffers that a device can work with in the settings' format, and the most of them at their length.
uint32_t LongestBufferMilliseconds(const DeviceSettings& settings);
uint32_t MostBuffers(const DeviceSettings& settings);

/// Which setting the user has just chosen, so that the others must give way.
enum class Kept { kNothing, kSampleSize, kChannelCount };

/// What a DirectSound driver can play.
struct DirectSoundFormats {
  static constexpr DeviceSettings kDefaults = {.channelCount = 1, .bufferMilliseconds = 60, .bufferCount = 1};

  bool HasRate(SoundRate rate) const;
  bool HasSampleSize(const DeviceSettings&, int size) const { return size == 8 ? has8Bit : size == 16 && has16Bit; }
  bool HasChannels(const DeviceSettings&, int count) const { return count == 1 ? hasMono : count == 2 && hasStereo; }
  void Fit(DeviceSettings& settings, Kept kept) const;
  static uint32_t BufferBytes(const DeviceSettings& settings);

  bool hasMono, hasStereo, has8Bit, has16Bit;
  uint32_t minHertz;
  uint32_t maxHertz;  ///< 0 when the driver does not say.
};

/// What the wave devices can play.
struct WaveOutFormats {
  static constexpr DeviceSettings kDefaults = {.channelCount = 2, .bufferMilliseconds = 30, .bufferCount = 9};

  bool HasRate(SoundRate rate) const;
  bool HasSampleSize(const DeviceSettings& settings, int size) const;
  bool HasChannels(const DeviceSettings& settings, int count) const;
  void Fit(DeviceSettings& settings, Kept kept) const;
  static uint32_t BufferBytes(const DeviceSettings& settings);

  bool Has(SoundRate rate, int size, int channels) const;

  /// Four for each common rate, the lowest rate first: mono and stereo of 8 bits, then of 16.
  uint32_t bits;
};

}  // namespace hvml::sound
