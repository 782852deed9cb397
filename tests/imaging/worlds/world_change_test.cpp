/*
 * Drives ChangeOffscreenWorld through refusals, changes made in place and full rebuilds. Each case
 * starts from the small world of Changing, asks for one change or a chain of them, and compares
 * the returned flags with the port, the device and a text sketch of the pixels. The world is also
 * the current port, so a rebuild has to carry over the drawing state and the place as current
 * port.
 */
#include "harness/worlds.h"

namespace hvml {
namespace {

using enum PixelFormat;

constexpr Rect kBounds = RectOfSize(4, 2);
constexpr RgbColor kRed = {0xFFFF, 0, 0};

/// A world with the colour red, and one black pixel.
struct Changing : Started {
  Changing() {
    // The world must be current first, because SetForeRgb acts on the current port.
    world.MakeCurrent();
    SetForeRgb(&kRed);
    world.SetPixel(1, 0, 255);
  }

  // The address of world.port is passed, so a rebuild can put a new port there and later calls
  // work on that one.
  int32_t Change(PixelFormat format, const Rect& bounds, uint32_t flags = 0, ColorTableHandle colors = nullptr) {
    return ChangeOffscreenWorld(&world.port, format, &bounds, colors, nullptr, flags);
  }

  TestWorld world{kIndexed8, kBounds};
  // Copied from world.port, so it must be declared after world. It tells whether the port was
  // replaced.
  const OffscreenWorld first = world.port;
};

TEST_CASE_FIXTURE(Changing, "a change that is none, or is refused, leaves a working world") {
  CHECK(Change(kIndexed8, kBounds) == 0);
  CHECK(Change(kIndexed8, kBounds, kWorldDitherPixels) == Widen(Error::kBadParameter));
  CHECK(Change(kIndexed8, kBounds, kWorldCropPixels | kWorldScalePixels) == Widen(Error::kBadParameter));
  CHECK(Change(kNone, kBounds) == Widen(Error::kBadDepth));
  // 5000 pixels of 32 bits need 20000 bytes a row, which is refused. With a flag to keep pixels
  // the old image survives the failure; the same request without one, further down, leaves the
  // world blank.
  CHECK(Change(kBgra, RectOfSize(5000, 1), kWorldCropPixels) == Widen(Error::kBadParameter));
  CHECK(world.Sketch() == ".#..\n....\n");

  CHECK(Change(kBgra, RectOfSize(5000, 1)) == Widen(Error::kBadParameter));
  CHECK(GetImagingError() == Error::kBadParameter);
  CHECK(world.port == first);
  CHECK(world.Sketch() == "....\n....\n");
}

TEST_CASE_FIXTURE(Changing, "new colours alone, or a new place alone, keep the world and its pixel values") {
  std::vector colors(256, kBlackRgb);
  colors[0] = kWhiteRgb;
  colors[255] = kRed;
  const ColorTableHandle table = MakeColorTable(colors);
  CHECK(Change(kIndexed8, kBounds, 0, table) == kWorldColorsChanged);
  // The port's red is matched again in the new table and now lies at index 255, the value the
  // marked pixel already had.
  CHECK(world.port->foreColor == 255);
  CHECK(GetPixel(static_cast<HDC>(GetPortHostDC(AsPort(first))), 1, 0) == RGB(255, 0, 0));

  for (const Rect& moved : {Offset(kBounds, 3, 0), Offset(kBounds, 3, 9)}) {
    CHECK(Change(kIndexed8, moved, 0, table) == kWorldAlignmentChanged);
    CHECK((world.port->portRect == moved && (*world.Device())->rect == moved));
  }
  CHECK(world.port == first);
  CHECK(world.Sketch() == ".+..\n....\n");
}

TEST_CASE_FIXTURE(Changing, "a rebuilt world takes over the old one's state, and its place as the current one") {
  constexpr Rect kClip = {0, 1, 1, 2};
  ClipPortToRect(&kClip);
  SetPenSize(2, 3);
  SetBackPattern(&kGrayPattern);
  SetPortOpColor(&kRed);
  (*world.Device())->clientValue = 42;

  // No flags are passed, yet the answer includes kWorldScalePixels.
  CHECK(Change(kBgra, RectOfSize(8, 6)) ==
        (kWorldRebuilt | kWorldFormatChanged | kWorldColorsChanged | kWorldRowBytesChanged | kWorldScalePixels));
  CHECK((GetCurrentPort(nullptr) == AsPort(world.port) && GetCurrentDisplayDevice() == world.Device()));
  CHECK(world.port->foreColor == 0xFF0000);
  CHECK(world.port->penSize == Point{3, 2});
  CHECK((*world.port->backPixelPattern)->fallback == kGrayPattern);
  // The world grows from 4 by 2 to 8 by 6, so the clip doubles across and triples down: {0, 1, 1,
  // 2} becomes {0, 2, 3, 4}. The pen size above is not scaled.
  CHECK((*world.port->clipRegion)->bounds == Rect{0, 2, 3, 4});
  CHECK((*world.port->extension)->operationColor == kRed);
  CHECK((*world.Device())->clientValue == 42);
}

TEST_CASE_FIXTURE(Changing, "kept pixels are cropped or scaled, untouched by the port's colours") {
  // The row length is not reported as changed, although the width drops from 4 to 3.
  CHECK(Change(kIndexed8, {5, 5, 8, 8}, kWorldCropPixels) ==
        (kWorldRebuilt | kWorldCropPixels | kWorldAlignmentChanged));
  CHECK(world.Sketch() == ".#.\n...\n...\n");
  // A clip that is wide open stays so and is not moved or cut to the new bounds.
  CHECK((*world.port->clipRegion)->bounds == kWideOpenRect);

  CHECK((Change(kL565, RectOfSize(6, 3), kWorldScalePixels | kWorldDitherPixels) & kWorldDitherPixels) != 0);
  // Doubling the width turns the one black pixel into two. It stays black although the port's
  // foreground colour is red.
  CHECK(world.Sketch() == "..##..\n......\n......\n");
}

}  // namespace
}  // namespace hvml
