/*
 * Does the sample arithmetic of the mixer, for 8-bit voices and for 16-bit sums. Unsigned voices
 * are scaled by table, added up and passed through a soft-clip table, at most four at a time; more
 * of them are folded together in several passes over the output buffer. For 16-bit output, that
 * mix is widened into a stereo sum, further samples are added to it, and clipping comes last, so
 * that loud sources may still cancel each other out.
 */
#include "sound/mixer/mixing.h"

#include <algorithm>

#include "support/byte_order.h"
#include "support/checked.h"

namespace hvml::sound {
namespace {

constexpr size_t kVoicesPerPass = 4;

/// A point of the soft-clip curve, over the sum of two samples.
struct Knot {
  int sum;
  int sample;
  double slope;
};

// Two silent samples add up to 256, which gives 128, silence again. Around that point the curve is
// straight with slope 1, and it flattens towards both ends.
constexpr Knot kCurve[] = {
    {0, 0, 0},     {43, 0, 0},    {44, 1, 0},      {64, 1, 0},    {128, 13, 0.5}, {192, 64, 1},  {256, 128, 1},
    {257, 128, 1}, {320, 191, 1}, {384, 242, 0.5}, {448, 254, 0}, {468, 254, 0},  {469, 255, 0}, {512, 255, 0},
};

/// Cubic interpolation between the knots, whose slopes keep it monotonic.
constexpr uint8_t SoftClip(int sumOfTwo) {
  // For a sum of 160 the knots are 128 and 192, so t is 0.5, the rise 25.5 and the bend -4: 13 +
  // 25.5 - 4 + 0.5 gives 35. The search needs no end check as long as sums stay within the last
  // knot's 512.
  const Knot* from = kCurve;
  while (from[1].sum < sumOfTwo) ++from;
  const Knot* to = from + 1;
  const double width = to->sum - from->sum;
  const double t = (sumOfTwo - from->sum) / width;
  const double rise = (to->sample - from->sample) * t * t * (3 - 2 * t);
  const double bend = width * t * (1 - t) * (from->slope * (1 - t) - to->slope * t);
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): the curve stays within the unsigned samples' range.
  return static_cast<uint8_t>(from->sample + rise + bend + 0.5);
}

template <size_t kVoices>
constexpr auto kSoftClipTable = [] {
  std::array<uint8_t, 256 * kVoices> table{};
  for (size_t sum = 0; sum < table.size(); ++sum) {
    // Brings the sum to the scale of two voices, rounded: four silent voices add up to 512, which
    // becomes 256 and so 128. The highest index for four, 1023, becomes 512, just the end of the
    // curve. A lone voice is not bent.
    table[sum] = kVoices == 1 ? sum : SoftClip((2 * sum + kVoices / 2) / kVoices);
  }
  return table;
}();

/// Stereo output may be the samples of a stereo voice.
template <size_t kVoices, int kChannels>
void MixPassOf(const UnsignedVoice* first, int frames, uint8_t* out) {
  std::array<UnsignedVoice, kVoices> voices;
  // The copies' sample pointers move on, while the caller's voices stay at their first frame.
  std::copy_n(first, kVoices, voices.begin());
  for (int frame = 0; frame < frames; ++frame) {
    unsigned leftSum = 0;
    unsigned rightSum = 0;
    for (UnsignedVoice& voice : voices) {
      leftSum += voice.volume->left[voice.samples[0]];
      // For a mono voice this is the left sample again.
      rightSum += voice.volume->right[voice.samples[voice.channels - 1]];
      voice.samples += voice.channels;
    }
    // Both sums are complete before anything is written, so `out` may also be the stereo voice
    // being read. Writing never gets ahead of reading, even when two samples become one.
    const uint8_t left = kSoftClipTable<kVoices>[leftSum];
    const uint8_t right = kSoftClipTable<kVoices>[rightSum];
    if constexpr (kChannels == 2) {
      *out++ = left;
      *out++ = right;
    } else {
      *out++ = (left + right) / 2;
    }
  }
}

void MixPass(std::span<const UnsignedVoice> voices, int frames, int channels, uint8_t* out) {
  using Pass = void(const UnsignedVoice*, int, uint8_t*);
  static constexpr Pass* kPasses[kVoicesPerPass][2] = {{MixPassOf<1, 1>, MixPassOf<1, 2>},
                                                       {MixPassOf<2, 1>, MixPassOf<2, 2>},
                                                       {MixPassOf<3, 1>, MixPassOf<3, 2>},
                                                       {MixPassOf<4, 1>, MixPassOf<4, 2>}};
  // Needs one to four voices and one or two channels, as nothing here checks the indices.
  kPasses[voices.size() - 1][channels - 1](voices.data(), frames, out);
}

/// Puts the mono voices first, each kind in its order, and answers their number. Allocates nothing.
size_t SortByChannels(std::span<UnsignedVoice> voices) {
  auto firstStereo = voices.begin();
  for (auto voice = voices.begin(); voice != voices.end(); ++voice) {
    // Moves the mono voice down to the boundary and shifts the stereo ones between up by one, so
    // S1 M1 S2 M2 ends as M1 M2 S1 S2.
    if (voice->channels == 1) std::rotate(firstStereo++, voice, voice + 1);
  }
  return firstStereo - voices.begin();
}

/// Each pass leaves its result in `out`, which takes part in the next as the last stereo voice.
void MixInPasses(std::span<UnsignedVoice> voices, int frames, int channels, uint8_t* out) {
  static const VolumeTable kUnchanged;
  const UnsignedVoice result = {out, 2, &kUnchanged};
  size_t monoCount = SortByChannels(voices);

  // Mixes the first mono voices and the last stereo ones, and puts the result in their place.
  const auto merge = [&](size_t mono, size_t stereo) {
    std::rotate(voices.begin(), voices.begin() + mono, voices.end());
    MixPass(voices.last(mono + stereo), frames, 2, out);
    voices = voices.first(voices.size() - mono - stereo + 1);
    // Only now, since this overwrites one of the voices just mixed.
    voices.back() = result;
    monoCount -= mono;
  };
  const auto stereoCount = [&] { return voices.size() - monoCount; };

  // Five mono voices take two passes: three are merged first, then the other two with the result.
  // No merge exceeds four voices, because the last loop starts with at most two stereo ones.
  if (monoCount > 2) merge(3, 0);
  while (stereoCount() > 2) merge(0, 3);
  while (voices.size() > 1) merge(std::min<size_t>(monoCount, 2), stereoCount());
  if (channels == 1) MixPass(voices, frames, 1, out);
}

template <int kChannels, bool kScaled>
void Add(const uint8_t* samples, Volume volume, std::span<StereoSum> sum) {
  for (StereoSum& frame : sum) {
    const int32_t left = LoadLittle<int16_t>(samples);
    const int32_t right = LoadLittle<int16_t>(samples + (kChannels - 1) * sizeof(int16_t));
    frame.left = WrappingAdd(frame.left, kScaled ? left * volume.left >> 8 : left);
    frame.right = WrappingAdd(frame.right, kScaled ? right * volume.right >> 8 : right);
    samples += kChannels * sizeof(int16_t);
  }
}

}  // namespace

VolumeTable::VolumeTable(Volume volume) {
  const auto scale = [](int sample, int factor) {
    // Scales the distance from silence, so silence stays put at any volume. With a factor of 128,
    // a sample 100 below silence ends up 50 below; factors above 256 can leave the range and are
    // saturated.
    return Saturate<uint8_t>(kUnsignedSilence + ((sample - kUnsignedSilence) * factor >> 8));
  };
  for (int sample = 0; sample < 256; ++sample) {
    left[sample] = scale(sample, volume.left);
    right[sample] = scale(sample, volume.right);
  }
}

void MixUnsigned(std::span<UnsignedVoice> voices, int frames, int channels, uint8_t* out) {
  // Happens when the sources that have frames have no buffer, as during a delay.
  if (voices.empty()) {
    std::fill_n(out, frames * channels, kUnsignedSilence);
  } else if (voices.size() <= kVoicesPerPass) {
    MixPass(voices, frames, channels, out);
  } else {
    MixInPasses(voices, frames, channels, out);
  }
}

void WidenUnsigned(const uint8_t* samples, int channels, std::span<StereoSum> sum) {
  for (StereoSum& frame : sum) {
    frame = {WidenedSample(samples[0]), WidenedSample(samples[channels - 1])};
    samples += channels;
  }
}

void AddSamples(const uint8_t* samples, int channels, Volume volume, std::span<StereoSum> sum) {
  if (volume.IsUnit()) {
    (channels == 1 ? Add<1, false> : Add<2, false>)(samples, volume, sum);
  } else {
    (channels == 1 ? Add<1, true> : Add<2, true>)(samples, volume, sum);
  }
}

void ClipSum(std::span<const StereoSum> sum, int channels, int16_t* out) {
  if (channels == 1) {
    // Averages before clipping, in 64 bits so that two large sums cannot overflow: 40000 and 20000
    // give 30000, where clipping first would give 26383.
    for (const StereoSum& frame : sum) *out++ = Saturate<int16_t>((int64_t{frame.left} + frame.right) / 2);
    return;
  }
  for (const StereoSum& frame : sum) {
    *out++ = Saturate<int16_t>(frame.left);
    *out++ = Saturate<int16_t>(frame.right);
  }
}

}  // namespace hvml::sound
