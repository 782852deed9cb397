// Moving one small sprite among a hundred, beside drawing the whole world again.
#include "harness/stopwatch.h"
#include "hvml/image_description.h"
#include "hvml/library.h"
#include "hvml/media_layer.h"
#include "hvml/sprites.h"

namespace hvml {
namespace {

// Lays out a hundred sprites that share one 16 x 16 image, then times two ways to bring the sprite
// world up to date through SpriteWorldIdle: after all of it is invalidated, and after one sprite's
// matrix changes. A world that cannot be made ends the process, so callers use the result
// unchecked.
OffscreenWorld MakeWorld(Rect bounds) {
  OffscreenWorld world = nullptr;
  if (Failed(MakeOffscreenWorld(&world, PixelFormat::kBgra, &bounds, nullptr, nullptr, 0))) ExitProcess(1);
  return world;
}

// The offsets go in the bottom row in units of kFixedOne; the corner takes kFractOne, as the third
// column has a scale of its own.
TransformMatrix3x3 At(int h, int v) {
  return {{{kFixedOne, 0, 0}, {0, kFixedOne, 0}, {h * kFixedOne, v * kFixedOne, kFractOne}}};
}

}  // namespace
}  // namespace hvml

int main() {
  using namespace hvml;
  constexpr int kRuns = 20;
  constexpr Rect kBounds = {0, 0, 480, 640};
  constexpr RgbColor kBackground = {0, 0, 0xFFFF};
  if (Failed(InitializeMediaLayer(0)) || Failed(RegisterClientProcess())) return 1;

  const PixelMapHandle image = MakeWorld({0, 0, 16, 16})->pixelMap;
  ImageDescriptionHandle description = nullptr;
  SpriteWorld world = nullptr;
  if (Failed(MakeDescriptionForPixMap(image, &description))) return 1;
  if (Failed(SpriteWorldCreate(&world, MakeWorld(kBounds), MakeWorld(kBounds), &kBackground, nullptr))) return 1;
  Sprite sprite = nullptr;
  for (int i = 0; i < 100; ++i) {
    // Ten to a row: the last sprite lies at (558, 414), so its 16 pixels still end inside 640 x
    // 480.
    const TransformMatrix3x3 matrix = At(i % 10 * 62, i / 10 * 46);
    if (Failed(SpriteCreate(&sprite, world, description, (*image)->baseAddress, &matrix, true, 0))) return 1;
  }

  const double whole = SecondsPerRun(kRuns, [&] {
    SpriteWorldInvalidate(world, nullptr);
    SpriteWorldIdle(world, 0, nullptr);
  });
  int step = 0;
  const double moved = SecondsPerRun(kRuns, [&] {
    // This is the sprite created last. The 7 batches of 20 runs take it from 103 to 520 in steps
    // of 3, so it stays inside the world and every run has a change to draw.
    const TransformMatrix3x3 matrix = At(100 + 3 * ++step, 200);
    SpriteSetProperty(sprite, kSpriteMatrix, &matrix);
    SpriteWorldIdle(world, 0, nullptr);
  });
  ReportRatio("Move one sprite among 100", moved, "a full redraw", whole, 0.035);
  SpriteWorldDispose(world);
  TerminateMediaLayer();
}
