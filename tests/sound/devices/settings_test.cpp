/*
 * Checks how the stored settings of a sound device are read, fitted to a driver and turned into a
 * buffer size. Settings are a plain value: ReadSettings makes one from bytes and a set of
 * defaults, Fit changes it in place to what the driver's formats allow, and BufferBytes turns its
 * duration into bytes.
 */
#include "harness/test.h"
#include "sound/devices/device_settings.h"

namespace hvml::sound {
namespace {

TEST_CASE("buffers are sized by their duration, in each device's grain") {
  DeviceSettings settings = DirectSoundFormats::kDefaults;
  CHECK(DirectSoundFormats::BufferBytes(settings) == 1536);
  // Four bytes a frame at 44,100 Hz make 10,584 bytes in 60 ms, which are rounded up to 10,752.
  // The wave devices round the 5,292 bytes of half that time up to 5,376.
  settings = {.sampleRate = RateOf(44100), .sampleSize = 16, .channelCount = 2, .bufferMilliseconds = 60};
  CHECK(DirectSoundFormats::BufferBytes(settings) == 10752);
  settings.bufferMilliseconds = 30;
  CHECK(WaveOutFormats::BufferBytes(settings) == 5376);
}

TEST_CASE("what a stored record lacks, or has beyond reason, takes its default") {
  DeviceSettings expected = WaveOutFormats::kDefaults;
  CHECK(ReadSettings(Bytes{2, 0, 0, 0, 0, 0}, expected) == expected);
  // Rate, volume and mute are taken as stored, however large. The other fields of the 0xFF record
  // come out as the defaults.
  expected.sampleRate = expected.volume = UINT32_MAX;
  expected.muted = 0xFF;
  CHECK(ReadSettings(Bytes(30, 0xFF), WaveOutFormats::kDefaults) == expected);
}

TEST_CASE(
    "a DirectSound driver without a range of rates takes only the common ones, and one that fits nothing resets") {
  constexpr DirectSoundFormats kUnranged = {.hasMono = true, .has8Bit = true};
  for (const uint32_t hertz : {11025, 22050, 44100}) CHECK(kUnranged.HasRate(RateOf(hertz)));
  CHECK_FALSE(kUnranged.HasRate(RateOf(32000)));
  CHECK(DirectSoundFormats{.minHertz = 8000, .maxHertz = 48000}.HasRate(RateOf(32000)));

  DeviceSettings settings = {
      .sampleRate = RateOf(32000), .sampleSize = 16, .channelCount = 2, .volume = 0x40, .bufferMilliseconds = 500};
  kUnranged.Fit(settings, Kept::kNothing);
  // The rate goes up to 44,100 although 22,050 is nearer, and the volume stays. In the reset
  // below, the volume is lost as well.
  CHECK(settings == DeviceSettings{2, RateOf(44100), 8, 1, 0x40, false, false, 500, 0});

  settings.sampleSize = 16;
  constexpr DirectSoundFormats kNoSampleSize = {.hasMono = true};
  kNoSampleSize.Fit(settings, Kept::kNothing);
  CHECK(settings == DeviceSettings{2, RateOf(22050), 8, 1, kFullOutputVolume, false, false, 500, 0});
}

TEST_CASE("the setting that was not just chosen gives way to the wave devices") {
  // Frames of 1 and of 4 bytes are on offer. The two mixed formats, both of 2 bytes, are not, so
  // one setting has to follow the other.
  constexpr WaveOutFormats kMono8AndStereo16 = {0x90};
  DeviceSettings settings = WaveOutFormats::kDefaults;
  kMono8AndStereo16.Fit(settings, Kept::kChannelCount);
  CHECK(settings.FrameBytes() == 4);
  settings.sampleSize = 8;
  kMono8AndStereo16.Fit(settings, Kept::kSampleSize);
  CHECK(settings.FrameBytes() == 1);
}

}  // namespace
}  // namespace hvml::sound
