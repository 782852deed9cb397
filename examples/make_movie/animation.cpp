/*
 * Paints a frame from its number alone, with no state kept between calls, so frames can be drawn
 * in any order. The scenery goes first because it covers the whole stage and would hide the rest;
 * the dial and then the ball are painted over it.
 */
#include "animation.h"

#include <cstdlib>
#include <iterator>

#include "hvml/color.h"
#include "hvml/shapes.h"

using namespace hvml;

namespace {

constexpr RgbColor kSky = {0x1800, 0x2800, 0x5000};
constexpr RgbColor kDial = {0x3000, 0x4800, 0x8000};
constexpr RgbColor kBall = {0xFFFF, 0x9000, 0x2000};
constexpr RgbColor kTiles[] = {{0xE000, 0x3800, 0x3800},
                               {0xF000, 0xD000, 0x3800},
                               {0x3800, 0xC000, 0x5800},
                               {0x3800, 0xC000, 0xD800},
                               {0x9000, 0x5000, 0xE000}};

constexpr int kFloor = 208;
constexpr int kBallSize = 48;

Rect Box(int left, int top, int width, int height) {
  return {static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + height),
          static_cast<int16_t>(left + width)};
}

void DrawScenery() {
  SetForeRgb(&kSky);
  PaintRectShape(&kStage);

  constexpr int kTileWidth = kStage.Width() / std::size(kTiles);
  int left = 0;
  for (const RgbColor& color : kTiles) {
    const Rect tile = Box(left, kFloor, kTileWidth, kStage.bottom - kFloor);
    SetForeRgb(&color);
    PaintRectShape(&tile);
    left += kTileWidth;
  }
}

void DrawDial(int frame) {
  const Rect dial = Box(264, 16, 40, 40);
  SetForeRgb(&kDial);
  PaintOvalShape(&dial);
  SetForeRgb(&kWhiteRgb);
  // Counting from frame + 1 makes the arc grow from 3 degrees at frame 0 to the full 360 at frame
  // 119.
  PaintArcShape(&dial, 0, 360 * (frame + 1) / kFrameCount);
}

/// The ball goes there and back once in the movie, and bounces once a second.
void DrawBall(int frame) {
  constexpr int kHalfBounce = kFramesPerSecond / 2;
  constexpr int kHighest = 130;
  // This is 60 at frame 0 and 0 at frame 60, so left runs from 0 to 272 and back.
  const int fromTurn = std::abs(frame - kFrameCount / 2);
  const int fromTop = frame % kFramesPerSecond - kHalfBounce;
  const int left = (kStage.Width() - kBallSize) * (kFrameCount - 2 * fromTurn) / kFrameCount;
  // A parabola in whole numbers: at frame 0 fromTop is -15 and top is 160, which puts the ball's
  // bottom on the floor at 208; at frame 15 fromTop is 0 and top is 30.
  const int top = kFloor - kBallSize - kHighest + kHighest * fromTop * fromTop / (kHalfBounce * kHalfBounce);

  const Rect ball = Box(left, top, kBallSize, kBallSize);
  const Rect shine = Box(left + 10, top + 8, 12, 10);
  SetForeRgb(&kBall);
  PaintOvalShape(&ball);
  SetForeRgb(&kWhiteRgb);
  PaintOvalShape(&shine);
}

}  // namespace

void DrawFrame(int frame) {
  DrawScenery();
  DrawDial(frame);
  DrawBall(frame);
}
