// What the movie shows: a ball that bounces over a floor of coloured tiles, and a dial that tells the time.
#pragma once

#include "hvml/types.h"

inline constexpr hvml::Rect kStage = {0, 0, 240, 320};
inline constexpr int kFramesPerSecond = 30;
inline constexpr int kFrameCount = 4 * kFramesPerSecond;

/// Draws one frame, counted from 0, into the current port.
void DrawFrame(int frame);
