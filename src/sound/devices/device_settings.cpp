/*
 * Turns a stored record into settings that a device can work with, and fits them to what the
 * hardware offers. Reading ends in a repair, which puts defaults in place of values that the later
 * sums could not take. Fitting differs by device: DirectSoundFormats goes back to its defaults as
 * a whole if one setting cannot be met, while WaveOutFormats leaves the settings alone if no
 * combination will do. The wanted milliseconds become bytes in BufferBytes, which gives at least
 * one grain.
 */
#include "sound/devices/device_settings.h"

#include "sound/ratio.h"
#include "support/byte_reader.h"

namespace hvml::sound {
namespace {

/// This version ended before the buffers' length.
constexpr int32_t kFirstVersion = 1;
constexpr size_t kWaveHeaderBytes = 32;

uint64_t WantedBufferBytes(const DeviceSettings& settings) {
  // At 44,100 bytes a second, 30 milliseconds make 1,323 bytes. The product is taken in 64 bits,
  // so that a long buffer cannot overflow it before the division.
  return uint64_t{settings.BytesPerSecond()} * settings.bufferMilliseconds / 1000;
}

bool IsCommon(SoundRate rate) { return std::ranges::find(kCommonRates, rate) != std::end(kCommonRates); }

/// The first of the candidates that is allowed.
template <typename T>
std::optional<T> Choose(std::initializer_list<T> candidates, auto isAllowed) {
  const auto found = std::ranges::find_if(candidates, isAllowed);
  return found == candidates.end() ? std::nullopt : std::optional(*found);
}

}  // namespace

DeviceSettings ReadSettings(ByteView stored, const DeviceSettings& defaults) {
  ByteReader fields(stored);
  const auto next = [&]<typename T>(T fallback) {
    const T value = fields.Little<T>();
    return fields.Ok() ? value : fallback;
  };
  // The stored version only tells which fields to expect; the result keeps the version of the
  // defaults.
  DeviceSettings settings = defaults;
  const auto version = fields.Little<int32_t>();
  if (version == 0) return settings;

  // These reads follow the order of the fields in the record, so they cannot be rearranged.
  settings.sampleRate = next(defaults.sampleRate);
  settings.sampleSize = next(defaults.sampleSize);
  settings.channelCount = next(defaults.channelCount);
  settings.volume = next(defaults.volume);
  fields.Skip(sizeof settings.changed);
  settings.muted = next(defaults.muted);
  if (version != kFirstVersion) {
    settings.bufferMilliseconds = next(defaults.bufferMilliseconds);
    settings.bufferCount = next(defaults.bufferCount);
  }
  RepairSettings(settings, defaults);
  return settings;
}

void RepairSettings(DeviceSettings& settings, const DeviceSettings& defaults) {
  // The order counts: the longest buffer depends on the rate, size and channels, and the most
  // buffers on the length as well, so each value is repaired before another is judged by it.
  if (HertzOf(settings.sampleRate) == 0) settings.sampleRate = defaults.sampleRate;
  if (settings.sampleSize != 8 && settings.sampleSize != 16) settings.sampleSize = defaults.sampleSize;
  if (settings.channelCount != 1 && settings.channelCount != 2) settings.channelCount = defaults.channelCount;
  if (settings.bufferMilliseconds > LongestBufferMilliseconds(settings))
    settings.bufferMilliseconds = defaults.bufferMilliseconds;
  if (settings.bufferCount == 0 || settings.bufferCount > MostBuffers(settings))
    settings.bufferCount = defaults.bufferCount;
}

/// The buffers' bytes are counted in 32 bits.
uint32_t LongestBufferMilliseconds(const DeviceSettings& settings) {
  // At 176,400 bytes a second this comes to 24,347 milliseconds. The lower bound of 1 avoids a
  // division by zero.
  return UINT32_MAX / std::max<uint32_t>(settings.BytesPerSecond(), 1);
}

/// All the buffers, with their headers, are counted in 32 signed bits.
uint32_t MostBuffers(const DeviceSettings& settings) {
  return INT32_MAX / (WaveOutFormats::BufferBytes(settings) + kWaveHeaderBytes);
}

bool DirectSoundFormats::HasRate(SoundRate rate) const {
  const uint32_t hertz = HertzOf(rate);
  return maxHertz == 0 ? IsCommon(rate) : hertz > 0 && hertz >= minHertz && hertz <= maxHertz;
}

void DirectSoundFormats::Fit(DeviceSettings& settings, Kept kept) const {
  // The driver's rates, sizes and channels are judged independently of each other, so one choice
  // by the user does not rule out another.
  if (kept != Kept::kNothing) return;
  // The present value comes first, so a setting that the driver can play is kept. The unary plus
  // makes a copy, since a field of a packed record may not be aligned for a reference.
  const auto rate = Choose({+settings.sampleRate, kCommonRates[0], kCommonRates[1], kCommonRates[2]},
                           [&](SoundRate candidate) { return HasRate(candidate); });
  const auto channels = Choose({+settings.channelCount, 2, 1}, [&](int count) { return HasChannels(settings, count); });
  const auto size = Choose({+settings.sampleSize, 16, 8}, [&](int bits) { return HasSampleSize(settings, bits); });

  const bool fits = rate && channels && size;
  settings.sampleRate = fits ? *rate : +kDefaults.sampleRate;
  settings.channelCount = fits ? *channels : +kDefaults.channelCount;
  settings.sampleSize = fits ? *size : +kDefaults.sampleSize;
  if (!fits) settings.volume = kDefaults.volume;
}

uint32_t DirectSoundFormats::BufferBytes(const DeviceSettings& settings) {
  constexpr uint32_t kGrain = 512;
  // Rounds to the nearest grain: 1,323 bytes become 1,536, and 100 bytes would become 0 but for
  // the lower bound of 512.
  return std::max(RoundDown<uint32_t>(WantedBufferBytes(settings) + kGrain / 2, kGrain), kGrain);
}

bool WaveOutFormats::Has(SoundRate rate, int size, int channels) const {
  if ((size != 8 && size != 16) || (channels != 1 && channels != 2)) return false;
  // Any rate but the first two reads the lowest group, which is why HasRate first makes sure that
  // the rate is a common one.
  const int group = rate == kCommonRates[0] ? 2 : rate == kCommonRates[1] ? 1 : 0;
  // For 22,050 Hz, 16 bits and stereo the shift is 4 + 2 + 1, so bit 7 answers.
  return bits >> (4 * group + (size == 16 ? 2 : 0) + channels - 1) & 1;
}

bool WaveOutFormats::HasRate(SoundRate rate) const {
  return IsCommon(rate) && (HasChannels({.sampleRate = rate}, 1) || HasChannels({.sampleRate = rate}, 2));
}

bool WaveOutFormats::HasSampleSize(const DeviceSettings& settings, int size) const {
  return Has(settings.sampleRate, size, 1) || Has(settings.sampleRate, size, 2);
}

bool WaveOutFormats::HasChannels(const DeviceSettings& settings, int count) const {
  return Has(settings.sampleRate, 8, count) || Has(settings.sampleRate, 16, count);
}

void WaveOutFormats::Fit(DeviceSettings& settings, Kept kept) const {
  const int size = settings.sampleSize;
  const int channels = settings.channelCount;
  const int otherSize = size == 8 ? 16 : 8;
  const int otherChannels = channels == 1 ? 2 : 1;
  // The present pair is tried first, then another size, then another channel count, then both. If
  // 16-bit stereo is set and the device has only mono at this rate, 16-bit mono is taken; with the
  // channel count kept, nothing fits and the settings stay as they are. The rate is not changed.
  for (const auto& [newSize, newChannels] :
       {std::pair(size, channels), {otherSize, channels}, {size, otherChannels}, {otherSize, otherChannels}}) {
    if (kept == Kept::kSampleSize && newSize != size) continue;
    if (kept == Kept::kChannelCount && newChannels != channels) continue;
    if (!Has(settings.sampleRate, newSize, newChannels)) continue;
    settings.sampleSize = newSize;
    settings.channelCount = newChannels;
    return;
  }
}

uint32_t WaveOutFormats::BufferBytes(const DeviceSettings& settings) {
  constexpr uint32_t kGrain = 256;
  // Rounds up, so a buffer is no shorter than was asked: 1,323 bytes become six grains, or 1,536.
  return std::max(RoundDown<uint32_t>(WantedBufferBytes(settings) + kGrain - 1, kGrain), kGrain);
}

}  // namespace hvml::sound
