// Copies between worlds that GDI can make: whether GDI or the pixel engine makes them must not show.
#include "hvml/color.h"
#include "imaging/transfer/chart.h"

namespace hvml {
namespace {

using enum PixelFormat;

constexpr int kSide = 8;
constexpr Rect kHole = {2, 3, 5, 6};

/// Black and white, in a pattern that a copy from the wrong place would not match.
bool IsBlackAt(int h, int v) { return (h + 2 * v) % 3 == 0; }

/// Paints a world by colour, in the pixel values that its own device gives them.
template <typename ColorAt>
void PaintColors(const TestWorld& world, ColorAt colorAt) {
  ColorDrawingPort* previous = nullptr;
  DeviceHandle device = nullptr;
  GetCurrentWorld(&previous, &device);
  SetCurrentWorld(world.port, nullptr);
  world.Paint([&](int h, int v) {
    const RgbColor color = colorAt(h, v);
    return RgbToColorIndex(&color);
  });
  SetCurrentWorld(previous, device);
}

TEST_CASE_FIXTURE(Started, "a copy into a world changes nothing outside its clip and visible regions") {
  const RegionHandle holed = RegionOf(RectOfSize(kSide, kSide), kHole);
  for (const PixelFormat from : {kIndexed1, kIndexed8, kBgra}) {
    for (const PixelFormat to : {kIndexed1, kIndexed8, kBgra}) {
      for (const bool holeInClip : {true, false}) {
        for (const int16_t mode : {kModeCopy, kModeNotCopy}) {
          CAPTURE(from);
          CAPTURE(to);
          CAPTURE(holeInClip);
          CAPTURE(mode);
          TestWorld source(from, kSide, kSide);
          PaintColors(source, [](int h, int v) { return IsBlackAt(h, v) ? kBlackRgb : kWhiteRgb; });
          TestWorld world(to, kSide, kSide);
          PaintColors(world, [](int, int) { return kWhiteRgb; });
          world.MakeCurrent();
          if (holeInClip) {
            SetPortClipRegion(holed);
          } else {
            CopyRegionData(holed, world.port->visibleRegion);
          }

          TransferPixelsBetweenMaps(source.Bits(), world.Bits(), &source.Bounds(), &world.Bounds(), mode, nullptr);
          int wrong = 0;
          for (int v = 0; v < kSide; ++v) {
            for (int h = 0; h < kSide; ++h) {
              const bool black = Contains(kHole, PointAt(h, v)) ? false : IsBlackAt(h, v) != (mode == kModeNotCopy);
              wrong += world.Rgb(h, v) != (black ? 0 : kWhite);
            }
          }
          CHECK(wrong == 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace hvml
