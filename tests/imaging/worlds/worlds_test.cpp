/*
 * Checks the making and destroying of offscreen worlds: on their own memory, on a caller's buffer,
 * on a host bitmap and as a bare screen buffer. The cases compare ports, pixel maps and devices
 * with one another and with what GDI reads, and watch who owns the pixels. Free memory and the
 * current device are compared before and after, so that a world which leaves something behind is
 * noticed.
 */
#include "harness/worlds.h"

namespace hvml {
namespace {

using enum PixelFormat;

// Eleven columns by seven rows with a corner away from the origin, so that mixing up local and
// bitmap coordinates or skipping the row padding shows.
constexpr Rect kBounds = {-3, 5, 4, 16};

HDC ContextOf(OffscreenWorld world) { return static_cast<HDC>(GetPortHostDC(AsPort(world))); }

TEST_CASE_FIXTURE(Started, "a world can be made in every format, and leaves nothing behind") {
  DrawingPort* const current = GetCurrentPort(nullptr);
  // Taken before the loop. Each pass destroys its world at the end of the body, so the amount must
  // be the same again afterwards.
  const int32_t freeBytes = GetFreeBytes();
  for (const PixelFormat format : {kIndexed1, kIndexed2, kIndexed4, kIndexed8, kGray1, kGray2, kGray4, kGray8, kB555,
                                   kL555, kL565, kRgb, kBgr, kArgb, kBgra, kAbgr, kRgba}) {
    CAPTURE(format);
    const TestWorld world(format, kBounds);
    const int depth = DepthOf(format);
    CHECK(GetImagingError() == Error::kNone);
    CHECK((GetCurrentPort(nullptr) == current && GetCurrentDisplayDevice() == GetMainDisplayDevice()));
    CHECK((world.port->portRect == kBounds && (*world.port->visibleRegion)->bounds == kBounds));
    CHECK((world.Map().pixelFormat == format && world.Map().pixelSize == depth && world.Bounds() == kBounds));
    CHECK(world.Map().RowBytes() == PaddedRowBytes(11, depth));
    // The seed follows the depth and not the format: kIndexed8 and kGray8 both expect 8, and the
    // 16-bit formats all expect 15.
    CHECK((*world.Map().colorTable)->seed == (depth <= 8 ? depth : depth == 16 ? 15 : 24));
    CHECK((*world.Device())->flags == (depth == 1 ? 0x4000 : 0x4001));
    CHECK(GetWorldDisplayDevice(world.port) == world.Device());
    CHECK(GetWorldPixelsAddress(GetWorldPixelMap(world.port)) == world.Row(-3));

    world.Fill(world.port->backColor);
    // Right and bottom are exclusive, so column 15 of row 3 is the last pixel of the world.
    CHECK(world.Rgb(15, 3) == 0xFFFFFF);
  }
  CHECK(GetFreeBytes() == freeBytes);
}

TEST_CASE_FIXTURE(Started, "GDI sees a world's pixels and colours") {
  for (const PixelFormat format : {kIndexed8, kL555, kL565, kBgr, kBgra, kRgba}) {
    CAPTURE(format);
    TestWorld world(format, kBounds);
    world.MakeCurrent();
    constexpr RgbColor kYellow = {0xFFFF, 0xFFFF, 0};
    world.SetPixel(7, -2, RgbToColorIndex(&kYellow));
    // GDI counts from the bitmap's corner: 7 - 5 = 2 across and -2 + 3 = 1 down.
    CHECK(GetPixel(ContextOf(world.port), 2, 1) == RGB(255, 255, 0));
  }
}

TEST_CASE_FIXTURE(Started, "bad formats and bounds are refused") {
  // The wide kBgra case needs 4096 * 4 = 16384 bytes a row, and the tall one has 40000 rows, more
  // than a signed 16-bit number holds.
  const struct {
    PixelFormat format;
    Rect bounds;
    uint32_t flags;
    Error error;
  } kCases[] = {
      {PixelFormat{3}, kBounds, 0, Error::kBadDepth},
      {kYuvs, kBounds, 0, Error::kBadDepth},
      {kIndexed8, {}, 0, Error::kBadParameter},
      {kBgra, RectOfSize(4096, 1), 0, Error::kBadParameter},
      {kIndexed1, {-20000, 0, 20000, 1}, 0, Error::kBadParameter},
      {kNone, {-9, -9, 0, 0}, 0, Error::kBadParameter},
      {kIndexed8, kBounds, kWorldForGivenDevice, Error::kBadParameter},
  };
  ColorDrawingPort* const plain = AsColorPort(GetCurrentPort(nullptr));
  for (const auto& refused : kCases) {
    // The variable starts with a valid port to show what a refusal does to it: a bad depth leaves
    // it alone, while the other errors set it to null.
    OffscreenWorld world = plain;
    CHECK(MakeOffscreenWorld(&world, refused.format, &refused.bounds, nullptr, nullptr, refused.flags) ==
          refused.error);
    CHECK(GetImagingError() == refused.error);
    CHECK(world == (refused.error == Error::kBadDepth ? plain : nullptr));
  }
  // An ordinary port is not a world and must not be destroyed as one.
  CHECK(DestroyOffscreenWorld(plain) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Started, "without a format a world is like the screen, with its corner at the origin") {
  const TestWorld world(kNone, {50, 100, 60, 120});
  CHECK(world.Bounds() == RectOfSize(20, 10));
  CHECK(world.Map().pixelFormat == (*(*GetMainDisplayDevice())->pixelMap)->pixelFormat);
}

TEST_CASE_FIXTURE(Started, "a caller's buffer or bitmap is used, and outlives the world") {
  // A row of 11 pixels of two bytes takes 22 bytes, padded to 24, and there are 7 rows. The format
  // kYuvs, refused for a world with its own memory, is accepted here.
  uint8_t buffer[24 * 7] = {};
  OffscreenWorld world;
  REQUIRE(MakeOffscreenWorldOnBuffer(&world, kYuvs, &kBounds, nullptr, nullptr, 0, buffer) == Error::kNone);
  CHECK(((*world->pixelMap)->baseAddress == buffer && !GetPortHostBitmap(AsPort(world))));
  // Destroying the current world must make the main display device current again.
  SetCurrentWorld(world, nullptr);
  DestroyOffscreenWorld(world);
  CHECK(GetCurrentDisplayDevice() == GetMainDisplayDevice());

  // The negative height makes the bitmap top-down, with its first row at the start of the memory.
  const BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), 11, -7, 1, 32}};
  void* pixels;
  const HDC context = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  const auto make = [&](const Rect& bounds) {
    return MakeOffscreenWorldOnHostBitmap(&world, kBgra, &bounds, nullptr, nullptr, 0, bitmap, context);
  };
  // The bitmap has 7 rows, so bounds of 8 rows do not match it.
  CHECK(make(RectOfSize(11, 8)) == Error::kBadParameter);
  REQUIRE(make(kBounds) == Error::kNone);
  CHECK(((*world->pixelMap)->baseAddress == pixels && ContextOf(world) == context));
  CHECK(GetCurrentObject(context, OBJ_BITMAP) == bitmap);
  DestroyOffscreenWorld(world);
  // The world must take the bitmap out of the context without deleting it. GDI does not delete a
  // bitmap that is still selected, so the clean-up below depends on this.
  CHECK(GetCurrentObject(context, OBJ_BITMAP) != bitmap);
  CHECK(GetObjectType(bitmap) == OBJ_BITMAP);
  CHECK((DeleteObject(bitmap) && DeleteDC(context)));
}

TEST_CASE_FIXTURE(Started, "a screen buffer's pixels are a handle that can be locked and purged") {
  constexpr Rect kArea = {10, 10, 20, 30};
  const int32_t freeBytes = GetFreeBytes();
  DeviceHandle device;
  PixelMapHandle map;
  REQUIRE(CreateScreenBuffer(&kArea, true, &device, &map) == Error::kNone);
  CHECK((*map)->colorTable == (*(*device)->pixelMap)->colorTable);
  CHECK(!WorldPixelsAreHostMemory(map));

  const uint8_t* pixels = GetWorldPixelsAddress(map);
  // Saved before locking, so that restoring it makes the pixels unlocked and purgeable again.
  const uint8_t state = GetWorldPixelsState(map);
  CHECK(LockWorldPixels(map));
  ForbidWorldPixelsPurge(map);
  CHECK((*map)->baseAddress == pixels);
  // Equality with the lock bit alone shows that the purgeable bit has been cleared.
  CHECK(GetWorldPixelsState(map) == kHandleLocked);

  SetWorldPixelsState(map, state);
  PurgeBytes(kPurgeEverything);
  // Once purged, the pixels cannot be locked and have no address, but the map itself can still be
  // disposed of.
  CHECK((!LockWorldPixels(map) && !GetWorldPixelsAddress(map)));
  DisposeScreenBuffer(map);
  // Purging may also free other memory, so more free bytes than before are accepted.
  CHECK(GetFreeBytes() >= freeBytes);
}

}  // namespace
}  // namespace hvml
