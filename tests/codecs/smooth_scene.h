// Smooth, moving colour for lossy codecs, and how near a copy of it comes.
#pragma once

#include <cmath>

#include "support/pixel_format.h"

namespace hvml {

/// The top third stands still.
inline uint32_t SmoothScene(double x, double y, int frame) {
  const double time = y < 1.0 / 3 ? 0 : frame * 0.15;
  const auto wave = [](double phase) { return static_cast<uint32_t>(128 + 70 * std::sin(phase)); };
  return Argb(0, wave(4 * x + 2 * y + time), wave(3 * x + 4 * y + time), wave(2 * x + 3 * y - time));
}

/// The peak signal-to-noise ratio, in decibels, of `actual(x, y)` against `expected(x, y)`.
inline double Fidelity(int width, int height, auto expected, auto actual) {
  double squares = 1e-9;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t a = expected(x, y), b = actual(x, y);
      for (const auto channel : {RedOf, GreenOf, BlueOf}) {
        const int miss = static_cast<int>(channel(a)) - static_cast<int>(channel(b));
        squares += miss * miss;
      }
    }
  }
  return 10 * std::log10(255.0 * 255 * 3 * width * height / squares);
}

}  // namespace hvml
