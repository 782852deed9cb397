#include "harness/worlds.h"
#include "hvml/pictures.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "a host's globals are filled and put in force") {
  ImagingGlobals globals;
  std::memset(static_cast<void*>(&globals), 0xEE, sizeof globals);
  const int shown = ShowCursor(TRUE);
  InitImagingGlobals(&globals.currentPort);
  CHECK(ShowCursor(FALSE) == shown - 1);

  CHECK(globals.playedPicture == nullptr);
  CHECK(globals.gray == kGrayPattern);
  CHECK((*globals.wideOpenRegion)->bounds == kWideOpenRect);
  CHECK(globals.screenBits.bounds == (*GetMainDisplayDevice())->rect);
  CHECK(LoadBig<uint16_t>(&globals.arrow.image[1]) == 0x4000);

  CHECK(NextRandomNumber() == 16807);
  for (int i = 1; i < 10000; ++i) NextRandomNumber();
  CHECK(globals.randomSeed == 1043618065);
}

TEST_CASE_FIXTURE(Started, "a thread without a port may open one, but not work on the current one") {
  DrawingPort* const own = GetCurrentPort(nullptr);
  DrawingPort* none = nullptr;
  DrawingPort* opened = nullptr;
  DrawingPort port;
  Error refused = {}, restored = Error::kFailed;
  DrawingPort* afterWorld = nullptr;
  TestThread([&] {
    GetCurrentPort(&none);
    SetPenSize(3, 3);
    refused = GetImagingError();
    OffscreenWorld world = nullptr;
    const Rect bounds = RectOfSize(4, 4);
    if (MakeOffscreenWorld(&world, PixelFormat::kIndexed8, &bounds, nullptr, nullptr, 0) == Error::kNone) {
      DestroyOffscreenWorld(world);
    }
    GetCurrentPort(&afterWorld);
    OpenDrawingPort(&port);
    GetCurrentPort(&opened);
    SetCurrentWorld(reinterpret_cast<ColorDrawingPort*>(none), nullptr);
    restored = GetImagingError();
  }).Ends();

  CHECK(reinterpret_cast<intptr_t>(none) == -1);
  CHECK(afterWorld == none);
  CHECK(refused == Error::kBadParameter);
  CHECK(opened == &port);
  CHECK(restored == Error::kNone);
  CHECK(GetCurrentPort(nullptr) == own);
  CHECK(own->penSize == Point{1, 1});
  CloseDrawingPort(&port);
}

TEST_CASE_FIXTURE(Started, "opening a port sets every field, and closing frees what it owns") {
  const PixelMapRecord& screen = **(*GetMainDisplayDevice())->pixelMap;
  const int32_t freeBytes = GetFreeBytes();
  ColorDrawingPort port;
  std::memset(static_cast<void*>(&port), 0xEE, sizeof port);
  OpenColorDrawingPort(&port);
  CHECK(GetImagingError() == Error::kNone);
  CHECK(GetCurrentPort(nullptr) == AsPort(&port));
  CHECK(port.portRect == screen.bounds);
  CHECK((*port.visibleRegion)->bounds == screen.bounds);
  CHECK((*port.clipRegion)->bounds == kWideOpenRect);
  CHECK((*port.pixelMap)->colorTable == screen.colorTable);
  CHECK((*port.pixelMap)->extension != screen.extension);
  CHECK((*(*port.pixelMap)->extension)->device == GetMainDisplayDevice());
  CHECK((*port.backPixelPattern)->fallback == kWhitePattern);
  CHECK(port.backRgb == kWhiteRgb);
  CHECK((*port.extension)->highlightColor == RgbColor{0x3333, 0xFFFF, 0xFFFF});
  CHECK((port.penMode == kModePatternCopy && !port.routines && !port.recordedPicture && port.textSize == 0));

  SetPortOpColor(&kWhiteRgb);
  SetPenSize(5, 6);
  InitColorDrawingPort(&port);
  CHECK(port.penSize == Point{1, 1});
  CHECK((*port.extension)->operationColor == kWhiteRgb);

  CloseColorDrawingPort(&port);
  CHECK(GetFreeBytes() == freeBytes);
}

TEST_CASE_FIXTURE(Started, "a port's origin and its place move its pixels' bounds, but not its clipping") {
  DrawingPort port;
  OpenDrawingPort(&port);
  const BitMapRecord bits = {nullptr, 8, RectOfSize(64, 50)};
  constexpr Rect kClip = {1, 2, 3, 4};
  SetPortBitMap(&bits);
  SetPortSize(20, 10);
  ClipPortToRect(&kClip);
  CopyRegionData(TestRegion{port.portRect}, port.visibleRegion);

  PlacePortAtGlobal(5, 7);
  ChangePortOrigin(100, 200);
  CHECK(port.portRect == Rect{200, 100, 210, 120});
  CHECK(port.bits.bounds == Rect{193, 95, 243, 159});
  CHECK((*port.visibleRegion)->bounds == port.portRect);

  Point corner = port.portRect.TopLeft();
  PortPointToGlobal(&corner);
  CHECK(corner == Point{7, 5});
  GlobalPointToPort(&corner);
  CHECK(corner == port.portRect.TopLeft());

  const TestRegion clip;
  GetPortClipRegion(clip);
  CHECK(clip->bounds == kClip);
  SetPortClipRegion(TestRegion{port.portRect});
  CHECK((*port.clipRegion)->bounds == port.portRect);
  CloseDrawingPort(&port);
}

TEST_CASE_FIXTURE(Started, "a copied pixel map keeps its own colour table and extension") {
  const TestWorld world(PixelFormat::kIndexed4, 9, 9);
  const PixelMapHandle copy = AllocPixelMapRecord();
  CHECK(!((*(*copy)->extension)->flags & kHostDrawn));
  const ColorTableHandle colors = (*copy)->colorTable;

  CopyPixelMapHandle(world.port->pixelMap, copy);
  CHECK((*copy)->baseAddress == world.Map().baseAddress);
  CHECK((*copy)->colorTable == colors);
  CHECK(std::ranges::equal((*colors)->Entries(), (*world.Map().colorTable)->Entries()));
  CHECK((*copy)->extension != world.Map().extension);
  FreePixelMapHandle(copy);
}

TEST_CASE_FIXTURE(Started, "single pixels are read and written in any format, inside the clipping and the bounds") {
  using enum PixelFormat;
  for (const PixelFormat format : {kIndexed1, kIndexed4, kB555, kL565, kRgb, kAbgr}) {
    CAPTURE(format);
    TestWorld world(format, {10, 20, 12, 25});
    world.MakeCurrent();
    world.Fill(world.port->backColor);
    SetRegionToRect(world.port->visibleRegion, &kWideOpenRect);
    SetPortClipRegion(TestRegion{{0, 21, 100, 100}});
    for (int16_t h = 20; h < 30; h += 2) SetPortPixelRgb(h, 11, &kBlackRgb);
    CHECK(world.Sketch() == ".....\n..#.#\n");
    CHECK((TestPortPixel(24, 11) && !TestPortPixel(23, 11) && !TestPortPixel(24, 12)));

    RgbColor color = {1, 2, 3};
    GetPortPixelRgb(25, 11, &color);
    CHECK(color == RgbColor{1, 2, 3});
    GetPortPixelRgb(23, 11, &color);
    CHECK(color == kWhiteRgb);
  }
}

TEST_CASE_FIXTURE(Started, "a pixel set while a picture records is drawn when the picture plays, and the pen is kept") {
  TestWorld world(PixelFormat::kRgb, 4, 3);
  world.MakeCurrent();
  world.Fill(kRgbBits);
  SetPenSize(2, 3);
  SetPenMode(kModeOr);
  const RgbColor fore = {0x1111, 0x2222, 0x3333};
  SetForeRgb(&fore);

  const PictureHandle picture = StartPictureV1(&world.port->portRect);
  REQUIRE(picture);
  const RgbColor red = {0xFFFF, 0, 0};
  SetPortPixelRgb(2, 1, &red);
  FinishPictureRecording();
  CHECK(world.Sketch() == "....\n....\n....\n");

  RgbColor kept;
  GetForeRgb(&kept);
  CHECK(kept == fore);
  CHECK(world.port->penSize == Point{3, 2});
  CHECK(world.port->penMode == kModeOr);

  PlayPicture(picture, &world.port->portRect);
  DisposePictureHandle(picture);
  CHECK(world.Rgb(2, 1) == 0xFF0000);
  CHECK(world.Sketch() == "....\n..+.\n....\n");
}

}  // namespace
}  // namespace hvml
