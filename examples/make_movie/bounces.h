// What the movie plays: a note that fades, each time that the ball hits the floor.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kSampleRate = 22050;

/// As long as the animation: one channel of 16-bit samples.
std::vector<int16_t> MakeBounceSounds();
