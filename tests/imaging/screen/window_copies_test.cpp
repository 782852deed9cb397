// Copies onto a window that GDI can make. Runs on screens of 24, 16 and 8 bits, so it keeps to colours that all of
// them have.
#include <vector>

#include "harness/host_window.h"
#include "harness/imports.h"
#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "hvml/devices.h"
#include "hvml/regions.h"
#include "hvml/screen.h"

namespace hvml {
namespace {

using enum PixelFormat;

// Snapshots are compared as 0xRRGGBB values, while the drawing calls take records of three 16-bit
// components, so red and blue are kept in both forms.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr RgbColor kRedRgb = {0xFFFF, 0, 0};
constexpr RgbColor kBlueRgb = {0, 0, 0xFFFF};
constexpr int kSide = 16;
constexpr Rect kTile = {0, 0, kSide, kSide};

/// A rectangle less a smaller one.
struct HoledRegion : TestRegion {
  // The region starts as the whole rectangle and the hole is then cut from it in place, with the
  // object as both source and result.
  HoledRegion(const Rect& whole, const Rect& hole) : TestRegion{whole} {
    const TestRegion cut{hole};
    SubtractRegions(*this, cut, *this);
  }
};

TEST_CASE_FIXTURE(Started, "a copy onto a window changes nothing outside its clip and visible regions") {
  // The body runs once for each subcase. The first leaves screen access as the fixture set it up,
  // and the second selects it again before the window is made.
  SUBCASE("through GDI") {}
  SUBCASE("through DirectDraw") { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
  const HostWindow host(100, 60);
  host.WaitUntilOnScreen();
  ColorDrawingPort& port = *host.Port();

  struct Case {
    PixelFormat format;
    RgbColor color;
    uint32_t rgb;
  };
  // The one-bit source is black because one-bit pixels take the port's colours, and this test
  // leaves those alone.
  constexpr Case kCases[] = {{kIndexed1, kBlackRgb, 0}, {kIndexed8, kRedRgb, kRed}, {kBgra, kBlueRgb, kBlue}};
  // The six places do not overlap, so one snapshot serves all the copies. Columns start at 10, 40
  // and 70; the clip cases lie at row 5 and the visible region cases at row 30. The last place
  // ends at column 86 and row 46, inside the window of 100 by 60.
  const auto placeOf = [](int index, bool holeInClip) { return Offset(kTile, 10 + 30 * index, holeInClip ? 5 : 30); };
  const auto holeOf = [](const Rect& place) {
    // Six pixels off each side of a 16-pixel tile leave a hole of 4 by 4.
    return RectOf(place.top + 6, place.left + 6, place.bottom - 6, place.right - 6);
  };

  // The test writes straight into the port's visible region, so its shape is saved here and put
  // back after each copy.
  const TestRegion visible;
  CopyRegionData(port.visibleRegion, visible);
  for (int index = 0; index < std::ssize(kCases); ++index) {
    TestWorld source(kCases[index].format, kTile);
    source.PaintColors([&](int, int) { return kCases[index].color; });
    for (const bool holeInClip : {true, false}) {
      const Rect place = placeOf(index, holeInClip);
      const HoledRegion holed(host.Bounds(), holeOf(place));
      // Only one of the two regions gets the hole, so each has to limit the copy by itself.
      CopyRegionData(holed, holeInClip ? port.clipRegion : port.visibleRegion);
      TransferPixelsBetweenMaps(source.Bits(), host.Bits(), &kTile, &place, kModeCopy, nullptr);
      // Wine puts its copy of the window, where GDI has drawn, on the screen at the next look for messages, over what
      // was drawn there directly meanwhile.
      MsgWaitForMultipleObjects(0, nullptr, false, 0, QS_ALLINPUT);
      CopyRegionData(visible, port.visibleRegion);
      ClipPortToRect(&kWideOpenRect);
    }
  }

  const Snapshot shown = Snapshot::FromScreen(host.native);
  for (int index = 0; index < std::ssize(kCases); ++index) {
    for (const bool holeInClip : {true, false}) {
      CAPTURE(kCases[index].format);
      CAPTURE(holeInClip);
      const Rect place = placeOf(index, holeInClip);
      // The place has 256 pixels and the hole takes 16, which leaves 240 in the source's colour.
      // With the next check this accounts for every pixel of the place.
      CHECK(shown.Count(place, kCases[index].rgb) == kSide * kSide - 16);
      CHECK(shown.IsAll(holeOf(place), kWhite));
    }
  }
  HoldForALook();
}

TEST_CASE_FIXTURE(Started, "a copy in a mode that GDI is not given draws on a window as it does into a world") {
  SUBCASE("through GDI") {}
  SUBCASE("through DirectDraw") { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
  const HostWindow host(140, 60);
  host.WaitUntilOnScreen();
  ColorDrawingPort& port = *host.Port();

  // Black squares of two pixels on white, which mode 1 lays over white and the colour of the other half.
  TestWorld source(kBgra, kTile);
  source.PaintColors([](int h, int v) { return (h / 2 + v / 2) % 2 ? kBlackRgb : kWhiteRgb; });
  TestWorld backdrop(kBgra, kTile);
  backdrop.PaintColors([](int h, int) { return h < kSide / 2 ? kWhiteRgb : kBlueRgb; });

  enum Cut { kClip, kVisible, kMask };
  const auto placeOf = [](Cut cut, bool enlarged) {
    const Rect place = Offset(kTile, 4 + 20 * cut, 4);
    // Only kMask adds 36, so an enlarged kVisible would get the same place as an enlarged kClip,
    // from column 64. The loops skip that case, as it would draw over the other before the
    // snapshot.
    return enlarged ? Offset(RectOfSize(2 * kSide, 2 * kSide), 64 + 36 * (cut == kMask), 4) : place;
  };
  // A side of 16 loses 5 at each end and leaves a hole of 6; a side of 32 loses 10 and leaves 12.
  // The inset depends on the size alone, so the hole has the same offset in the window and in the
  // world.
  const auto holeOf = [](const Rect& place) { return Inset(place, place.Width() / 3, place.Height() / 3); };

  const TestRegion visible;
  CopyRegionData(port.visibleRegion, visible);
  for (const Cut cut : {kClip, kVisible, kMask}) {
    for (const bool enlarged : {false, true}) {
      if (enlarged && cut == kVisible) continue;
      const Rect place = placeOf(cut, enlarged);
      const HoledRegion holed(host.Bounds(), holeOf(place));
      // The backdrop goes down before any cut is set, so the hole must go on showing the backdrop,
      // not the empty window.
      TransferPixelsBetweenMaps(backdrop.Bits(), host.Bits(), &kTile, &place, kModeCopy, nullptr);
      // Wine puts its copy of the window on the screen at the next look for messages, over what was drawn there.
      MsgWaitForMultipleObjects(0, nullptr, false, 0, QS_ALLINPUT);
      // The clip is set through the current port, while the visible region is written into the
      // window's port directly.
      if (cut == kClip) SetPortClipRegion(holed);
      if (cut == kVisible) CopyRegionData(holed, port.visibleRegion);
      TransferPixelsBetweenMaps(source.Bits(), host.Bits(), &kTile, &place, kModeOr,
                                cut == kMask ? static_cast<RegionHandle>(holed) : nullptr);
      CopyRegionData(visible, port.visibleRegion);
      ClipPortToRect(&kWideOpenRect);
    }
  }

  const Snapshot shown = Snapshot::FromScreen(host.native);
  for (const Cut cut : {kClip, kVisible, kMask}) {
    for (const bool enlarged : {false, true}) {
      if (enlarged && cut == kVisible) continue;
      CAPTURE(cut);
      CAPTURE(enlarged);
      const Rect place = placeOf(cut, enlarged);
      // Indexed pixels are combined as indices, so the world has the screen's colours.
      const PixelMapRecord& screen = **(*GetMainDisplayDevice())->pixelMap;
      const PixelFormat format = screen.pixelSize == 8 ? kIndexed8 : screen.pixelSize == 16 ? kL565 : kBgra;
      // The expected picture is made by the same two copies into a world of the place's size. An
      // 8-bit world borrows the screen's colour table, so that equal indices mean equal colours.
      TestWorld world(format, RectOfSize(place.Width(), place.Height()),
                      screen.pixelSize == 8 ? screen.colorTable : nullptr);
      const Rect all = world.Bounds();
      TransferPixelsBetweenMaps(backdrop.Bits(), world.Bits(), &kTile, &all, kModeCopy, nullptr);
      const HoledRegion holed(all, holeOf(all));
      // The world is cut by a mask in all three cases, so the clip and the visible region have to
      // give the same picture as a mask.
      TransferPixelsBetweenMaps(source.Bits(), world.Bits(), &kTile, &all, kModeOr, holed);
      int wrong = 0;
      for (int v = 0; v < all.bottom; ++v) {
        // The world starts at (0, 0) and the window's copy at the place's corner. For the enlarged
        // kMask case, world pixel (10, 10), the first of the hole, is compared with window pixel
        // (110, 14).
        for (int h = 0; h < all.right; ++h) wrong += shown.Rgb(place.left + h, place.top + v) != world.Rgb(h, v);
      }
      CHECK(wrong == 0);
    }
  }
  HoldForALook();
}

TEST_CASE_FIXTURE(Started, "a copy onto a window whose pen is hidden draws nothing") {
  SUBCASE("through GDI") {}
  SUBCASE("through DirectDraw") { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
  const HostWindow host(60, 30);
  host.WaitUntilOnScreen();
  TestWorld source(kBgra, kTile);
  source.PaintColors([](int, int) { return kRedRgb; });
  // This place is twice the tile's size, so scaled copies are tried as well as plain ones. It
  // starts at column 20, four columns clear of the tile, and its last two rows fall below the
  // window's 30.
  const Rect enlarged = Offset(RectOfSize(2 * kSide, 2 * kSide), kSide + 4, 0);
  for (const int16_t mode : {kModeCopy, kModeNotCopy, kModeDitherFlag, kModeOr}) {
    for (const Rect& place : {kTile, enlarged}) {
      const TestRegion captured;
      // A region being captured hides the pen of the current port.
      StartRegionCapture();
      TransferPixelsBetweenMaps(source.Bits(), host.Bits(), &kTile, &place, mode, nullptr);
      // The capture is ended before the next copy starts its own. The captured region itself is
      // not examined.
      FinishRegionCapture(captured);
    }
  }
  // With no handles and a timeout of zero this returns at once. It is the look for messages that
  // brings pixels drawn through GDI to the screen, so that a wrongly drawn copy would show in the
  // snapshot.
  MsgWaitForMultipleObjects(0, nullptr, false, 0, QS_ALLINPUT);
  const Snapshot shown = Snapshot::FromScreen(host.native);
  CHECK(shown.IsAll(host.Bounds(), kWhite));
}

/// The raster operations of the library's calls of BitBlt.
struct BlitsSeen {
  // The list and the original are static because the replacement is called as a plain function,
  // with no object to reach them through.
  static inline std::vector<DWORD> operations;
  static inline decltype(&BitBlt) original = nullptr;

  BlitsSeen() {
    // The import is replaced once and stays replaced. A second replacement would yield Seen itself
    // as the original, and Seen would then call itself without end.
    if (!original) {
      original = reinterpret_cast<decltype(&BitBlt)>(
          bench::ReplaceImport(GetModuleHandleA("hvml.dll"), "gdi32.dll", "BitBlt", reinterpret_cast<void*>(&Seen)));
    }
    REQUIRE(original);
    operations.clear();
  }

  static BOOL WINAPI Seen(HDC to, int x, int y, int width, int height, HDC from, int fromX, int fromY,
                          DWORD operation) {
    operations.push_back(operation);
    // The call is passed on unchanged, so recording does not stop the drawing.
    return original(to, x, y, width, height, from, fromX, fromY, operation);
  }
};

TEST_CASE_FIXTURE(Started, "a world goes onto its window in one blit, also through a clip with a hole") {
  // On an indexed screen GDI would choose other indices for the world's colours, and would invert indices, not
  // colours. So the engine draws there: straight on a screen that it can reach, and otherwise into a copy of the
  // window's pixels, which then goes onto the window in one blit.
  const bool isIndexed = (*(*GetMainDisplayDevice())->pixelMap)->pixelSize <= 8;
  bool isDirect = false;
  SUBCASE("through GDI") {}
  SUBCASE("through DirectDraw") {
    REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone);
    isDirect = true;
  }
  const HostWindow host(60, 30);
  // The source is never painted, because this test looks at the blits and not at the pixels.
  const TestWorld source(kBgra, kTile);
  const HoledRegion holed(host.Bounds(), {4, 4, 8, 8});
  std::vector<std::pair<TransferMode, DWORD>> copies = {{kModeCopy, SRCCOPY}, {kModeDitherFlag, SRCCOPY}};
  if (!isIndexed) copies.emplace_back(kModeNotCopy, NOTSRCCOPY);
  for (const bool hasHole : {false, true}) {
    for (const auto& [mode, operation] : copies) {
      CAPTURE(hasHole);
      CAPTURE(mode);
      if (hasHole) SetPortClipRegion(holed);
      // Constructing this empties the shared list, so only the blits of the next copy are counted.
      const BlitsSeen blits;
      TransferPixelsBetweenMaps(source.Bits(), host.Bits(), &kTile, &kTile, static_cast<int16_t>(mode), nullptr);
      // A dithered copy is GDI's plain copy on every screen.
      const bool byEngine = isIndexed && isDirect && mode == kModeCopy;
      // Comparing the whole list also rules out extra blits, such as one for each rectangle around
      // the hole.
      CHECK(blits.operations == (byEngine ? std::vector<DWORD>{} : std::vector<DWORD>{operation}));
      ClipPortToRect(&kWideOpenRect);
    }
  }
}

// The routine that counts is a lambda without captures, so it needs a global to count in.
int gBitsCalls = 0;

TEST_CASE_FIXTURE(Started, "a window's own bits routine draws a copy from a world") {
  SUBCASE("through GDI") {}
  SUBCASE("through DirectDraw") { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
  const HostWindow host(60, 30);
  ColorDrawingRoutineTable routines;
  // The table is filled with the standard routines first, so that only the bits routine differs.
  FillStandardColorDrawingRoutines(&routines);
  routines.bits = [](const BitMapRecord*, const Rect*, const Rect*, int16_t, RegionHandle) { ++gBitsCalls; };
  host.Port()->routines = &routines;
  for (const PixelFormat format : {kIndexed1, kIndexed8, kBgra}) {
    CAPTURE(format);
    const TestWorld source(format, kTile);
    const BlitsSeen blits;
    gBitsCalls = 0;
    TransferPixelsBetweenMaps(source.Bits(), host.Bits(), &kTile, &kTile, kModeCopy, nullptr);
    // The copy must reach the routine exactly once whatever the source's depth, and the library
    // must not blit as well.
    CHECK(gBitsCalls == 1);
    CHECK(blits.operations.empty());
  }
  // The table is a local declared after the window and so is destroyed before it. The port has to
  // let go of it first.
  host.Port()->routines = nullptr;
}

TEST_CASE_FIXTURE(Started, "one-bit pixels onto a window take the port's colours, from a bit map and from a world") {
  SUBCASE("through GDI") {}
  SUBCASE("through DirectDraw") { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
  const HostWindow host(60, 30);
  host.WaitUntilOnScreen();

  // The left half set, the right half clear.
  uint8_t rows[2 * kSide];
  // A row is two bytes for 16 pixels: eight set bits, then eight clear ones.
  for (int v = 0; v < kSide; ++v) rows[2 * v] = 0xFF, rows[2 * v + 1] = 0;
  const BitMapRecord stencil = {rows, 2, kTile};
  TestWorld world(kIndexed1, kTile);
  world.PaintColors([](int h, int) { return h < kSide / 2 ? kBlackRgb : kWhiteRgb; });

  // The two colour calls below act on the current port, so the window's port has to be current
  // before them.
  host.MakeCurrent();
  SetForeRgb(&kRedRgb);
  SetBackRgb(&kBlueRgb);
  const Rect fromBitMap = Offset(kTile, 5, 5);
  const Rect fromWorld = Offset(kTile, 30, 5);
  TransferPixelsBetweenMaps(&stencil, host.Bits(), &kTile, &fromBitMap, kModeCopy, nullptr);
  TransferPixelsBetweenMaps(world.Bits(), host.Bits(), &kTile, &fromWorld, kModeCopy, nullptr);

  const Snapshot shown = Snapshot::FromScreen(host.native);
  for (const Rect& place : {fromBitMap, fromWorld}) {
    CAPTURE(place.left);
    // The halves meet at column 13 for the bit map and 38 for the world. Set bits and the world's
    // black pixels must both come out in the fore colour, red, and the others in the back colour,
    // blue.
    const int middle = place.left + kSide / 2;
    CHECK(shown.IsAll(RectOf(place.top, place.left, place.bottom, middle), kRed));
    CHECK(shown.IsAll(RectOf(place.top, middle, place.bottom, place.right), kBlue));
  }
  HoldForALook();
}

}  // namespace
}  // namespace hvml
