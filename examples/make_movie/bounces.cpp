/*
 * Synthesises one decaying sine per second, stepping through four pitches, with phase and fade
 * restarting at each second.
 */
#include "bounces.h"

#include <cmath>
#include <numbers>

#include "animation.h"

std::vector<int16_t> MakeBounceSounds() {
  constexpr double kPitches[] = {262, 330, 392, 523};
  constexpr double kLoudness = 12000;
  constexpr double kFadePerSecond = 7;

  std::vector<int16_t> samples(kFrameCount * kSampleRate / kFramesPerSecond);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double pitch = kPitches[i / kSampleRate % std::size(kPitches)];
    const double sinceBounce = static_cast<double>(i % kSampleRate) / kSampleRate;
    const double wave = std::sin(2 * std::numbers::pi * pitch * sinceBounce);
    // The fade leaves about 11 of 12,000 at the end of a second, so the next note starts from near
    // silence.
    samples[i] = static_cast<int16_t>(kLoudness * std::exp(-kFadePerSecond * sinceBounce) * wave);
  }
  return samples;
}
