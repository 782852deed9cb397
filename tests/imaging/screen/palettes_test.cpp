/*
 * Checks palettes from their making to their pixels: editing, loading from resources, attaching to
 * a window or to the whole program, and what a port or the screen then shows. PaletteOf and
 * ColorsOf turn lists of colours into palettes and back, so that a check can compare whole lists.
 * Failures are read through GetImagingError straight after the call. The cases that read the
 * screen paint again inside PumpUntil until the colour stands.
 */
#include "hvml/palettes.h"

#include "harness/host_window.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/resources.h"
#include "hvml/screen.h"
#include "hvml/shapes.h"

namespace hvml {
namespace {

using Colors = std::vector<RgbColor>;

constexpr RgbColor kRed = {0xFFFF, 0, 0};
constexpr RgbColor kGreen = {0, 0xFFFF, 0};
constexpr RgbColor kBlue = {0, 0, 0xFFFF};

PaletteHandle PaletteOf(const Colors& colors, uint16_t usage = kTolerantEntry) {
  return MakePalette(colors.size(), MakeColorTable(colors), usage, 0);
}

Colors ColorsOf(PaletteHandle palette) {
  Colors colors;
  for (const PaletteEntry& entry : (*palette)->Entries()) colors.push_back(entry.rgb);
  return colors;
}

TEST_CASE_FIXTURE(Started, "making, editing and resizing a palette") {
  // The table fills two of the three entries, and the last comes out black, with the usage and
  // tolerance given. A channel keeps its low byte, doubled: 0x1234 becomes 0x3434.
  const PaletteHandle palette = MakePalette(3, MakeColorTable({{0x1234, 0, 0}, kGreen}), kTolerantEntry, 7);
  CHECK(ColorsOf(palette) == Colors{{0x3434, 0, 0}, kGreen, kBlackRgb});
  uint16_t usage = 0;
  uint16_t tolerance = 0;
  GetPaletteEntryUsage(palette, 2, &usage, &tolerance);
  CHECK((usage == kTolerantEntry && tolerance == 7));

  RgbColor color = {0x1122, 0x3344, 0x5566};
  SetPaletteEntryRgb(palette, 2, &color);
  CHECK(((*palette)->flags & kPaletteChanged));
  SetPaletteEntryUsage(palette, 2, kAnimatedEntry, 0);
  GetPaletteEntryRgb(palette, 2, &color);
  CHECK(color == RgbColor{0x2222, 0x4444, 0x6666});
  for (const int16_t outside : {-1, 3}) {
    SetPaletteEntryRgb(palette, outside, &color);
    CHECK(GetImagingError() == Error::kBadParameter);
  }

  ImportPaletteColors(MakeColorTable({kRed, kGreen, kBlue}), palette, kCourteousEntry, 0);
  // The 100 is cut to the three entries there are, and the palette grows to five. The target
  // overlaps the source: a plain forward copy would overwrite the blue in entry 2 before reading
  // it, so the blue at the end shows that the source was kept whole.
  CopyPaletteEntries(palette, palette, 0, 2, 100);
  CHECK(ColorsOf(palette) == Colors{kRed, kGreen, kRed, kGreen, kBlue});
  // Shrinking to one drops the green, so growing again gives black and not the old colour.
  for (const int16_t count : {1, 2}) ChangePaletteSize(palette, count);
  const ColorTableHandle exported = MakeColorTable({kWhiteRgb});
  ExportPaletteColors(palette, exported);
  CHECK(std::ranges::equal((*exported)->Entries(), std::vector<ColorTableEntry>{{0, kRed}, {0, kBlackRgb}}));

  SetPaletteUpdateMode(palette, 3);
  CHECK(GetPaletteUpdateMode(palette) == 3);
}

TEST_CASE_FIXTURE(Started, "a stored palette is not trusted") {
  const TestResourceFile palettes({{"pltt"_cc, 1, Bytes(55, 0xFF)}, {"pltt"_cc, 2, Bytes(15)}});

  const PaletteHandle palette = LoadPaletteResource(1);
  REQUIRE(palette);
  // Every stored byte is 0xFF, yet two entries come out, so the length of the resource limits the
  // count. The link and the device state do not come from the resource either.
  CHECK(ColorsOf(palette) == Colors{kWhiteRgb, kWhiteRgb});
  CHECK((*palette)->Entries()[1].link == 0);
  CHECK(HandleLogicalSize((*palette)->deviceState) == 16);
  ReleasePalette(palette);

  CHECK(LoadPaletteResource(2) == nullptr);
  CHECK(GetImagingError() == Error::kBadParameter);
  CHECK(LoadPaletteResource(3) == nullptr);
  CHECK(GetImagingError() == Error::kResourceNotFound);
}

TEST_CASE_FIXTURE(Started, "attaching, replacing and releasing") {
  const HostWindow host;
  CHECK(ColorsOf(GetWindowPalette(WholeProgram())) == Colors{kWhiteRgb, {0x0101, 0x0101, 0x0101}});
  CHECK(GetWindowPalette(host.window) == nullptr);

  for (const ToolboxWindow owner : {host.window, WholeProgram()}) {
    const PaletteHandle first = PaletteOf({kRed});
    const PaletteHandle second = PaletteOf({kBlue});
    const int firstSlot = (*first)->flags & kPaletteSlotMask;
    (*first)->flags |= kPaletteReleasedWhenReplaced;
    MakeRegionEmpty(host.window->updateRegion);
    // The palette is marked to be released when replaced, so attaching it over itself must not
    // count as a replacement. The region was emptied first so that the update it asks for can be
    // seen.
    AttachPaletteToWindow(owner, first, true);
    AttachPaletteToWindow(owner, first, true);
    CHECK(ColorsOf(first) == Colors{kRed});
    CHECK_FALSE(IsRegionEmpty(host.window->updateRegion));

    AttachPaletteToWindow(owner, second, false);
    CHECK(GetWindowPalette(owner) == second);
    // A new palette takes the slot that the first one had, which shows that replacing it released
    // it.
    CHECK(((*PaletteOf({kGreen}))->flags & kPaletteSlotMask) == firstSlot);
    ReleasePalette(second);
    CHECK(GetWindowPalette(host.window) == nullptr);
  }
}

TEST_CASE_FIXTURE(Started, "a port takes its colours from its palette") {
  TestWorld world(PixelFormat::kIndexed2, RectOfSize(2, 2), MakeColorTable({kWhiteRgb, kBlue, kRed, kBlackRgb}));
  world.MakeCurrent();
  CHECK(PaletteEntryToPixel(0) == 0);
  CHECK(GetImagingError() == kNoPaletteEntry);

  // An offscreen port passes for a window here, so that a palette can be attached to it. Its
  // pixels are the places in the small table: white 0, blue 1, red 2, black 3.
  const auto asWindow = AsWindow(AsPort(world.port));
  const PaletteHandle palette = PaletteOf({kRed, kRed, kRed, kRed});
  AttachPaletteToWindow(asWindow, palette, false);
  SetPaletteEntryUsage(palette, 1, kLastOnShallowDevices, 0);
  SetPaletteEntryUsage(palette, 2, kAnimatedEntry, 0);
  CHECK(PaletteEntryToPixel(0) == 2);
  // Entry 1 is red too, but its usage gives it the last pixel of the device instead of the match
  // at 2.
  CHECK(PaletteEntryToPixel(1) == 3);

  AnimatePaletteColor(asWindow, 3, &kBlue);
  CHECK(GetImagingError() == kNoPaletteEntry);
  // The count of 100 is cut to what there is. Entries 1 to 3 are offered green, blue and green,
  // but only entry 2 is animated, so only it changes.
  AnimatePaletteRange(asWindow, MakeColorTable({kGreen, kGreen, kBlue, kGreen}), 1, 1, 100);
  CHECK(ColorsOf(palette) == Colors{kRed, kRed, kBlue, kRed});

  SetBackFromPalette(2);
  CHECK((world.port->backColor == 1 && world.port->backRgb == kBlue));
  ColorSpecRecord spec;
  // The spec keeps the palette entry and not just its colour, so the fore colour takes over the
  // link. Setting the back by RGB then ends the link for the back alone.
  GetBackColorSpec(&spec);
  SetForeColorSpec(&spec);
  SetBackRgb(&kRed);
  GetForeColorSpec(&spec);
  CHECK((spec.kind == kPaletteColorSpec && spec.entry == 2));
  GetBackColorSpec(&spec);
  CHECK((spec.kind == kRgbColorSpec && spec.rgb == kRed));
}

TEST_CASE_FIXTURE(Started, "a colour between two others") {
  RgbColor second = kWhiteRgb;
  // The last argument is both the other end and the answer. One bit has nothing between black and
  // white, so the first call answers false, and the white must survive it for the second.
  CHECK_FALSE(FindDeviceMidColor(TestWorld(PixelFormat::kIndexed1, 1, 1).Device(), &kBlackRgb, &second));
  CHECK(FindDeviceMidColor(TestWorld(PixelFormat::kBgra, 1, 1).Device(), &kBlackRgb, &second));
  CHECK(second == RgbColor{0x8080, 0x8080, 0x8080});
}

/// On an 8-bit screen Wine draws a window in the static colours only, so there the system palette must tell.
uint32_t ShownColor(const HostWindow& host) {
  if ((*host.Port()->pixelMap)->pixelSize > 8) return Snapshot::FromScreen(host.native).Rgb(20, 20);
  PALETTEENTRY entry = {};
  const HDC screen = GetDC(nullptr);
  // The port's foreColor serves as an index into the system palette, so the colour to look up must
  // still be the port's fore colour.
  GetSystemPaletteEntries(screen, host.Port()->foreColor, 1, &entry);
  ReleaseDC(nullptr, screen);
  return Argb(0, entry.peRed, entry.peGreen, entry.peBlue);
}

TEST_CASE_FIXTURE(Started, "a changed entry of a window's palette shows on the screen") {
  const HostWindow host(40, 40);
  host.WaitUntilOnScreen();
  SUBCASE("through GDI") {}
  SUBCASE("through DirectDraw") { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
  const PaletteHandle palette = MakePalette(256, GetColorTableById(8), kTolerantEntry, 0);
  AttachPaletteToWindow(host.window, palette, true);

  // Both are colours of a 16-bit screen too. A palette's activation can reach Wine late and put its copy of the
  // window back over what was painted on the screen directly, so the paint is made again after each turn of the
  // message loop until it stands.
  for (const RgbColor& color : {RgbColor{0x2121, 0x0000, 0x6B6B}, RgbColor{0xB5B5, 0xFFFF, 0xDEDE}}) {
    CAPTURE(ArgbOf(color));
    SetPaletteEntryRgb(palette, 100, &color);
    ActivateWindowPalette(host.window);
    CHECK(PumpUntil([&] {
      host.MakeCurrent();
      SetForeFromPalette(100);
      PaintRectShape(&host.Bounds());
      return ShownColor(host) == ArgbOf(color);
    }));
  }
}

TEST_CASE_FIXTURE(Started, "a port that is no window's draws in the colours of the active palette") {
  constexpr RgbColor kPlum = {0x6B6B, 0, 0x2121};
  // Taken before the window is made, since a new HostWindow makes its own port current.
  DrawingPort* const wholeScreen = GetCurrentPort(nullptr);
  const HostWindow host(40, 40);
  host.WaitUntilOnScreen();
  const PaletteHandle palette = MakePalette(256, GetColorTableById(8), kTolerantEntry, 0);
  SetPaletteEntryRgb(palette, 100, &kPlum);
  AttachPaletteToWindow(WholeProgram(), palette, false);

  // News of the palette's arrival can reach Wine late and put its copy of the window back over the screen, so the
  // paint is made again after each turn of the message loop until it stands.
  CHECK(PumpUntil([&] {
    SetCurrentPort(wholeScreen);
    SetForeFromPalette(100);
    // The content region is in the coordinates of the whole screen, unlike host.Bounds(), which
    // suits the snapshot of the window.
    PaintRectShape(&(*host.window->contentRegion)->bounds);
    return Snapshot::FromScreen(host.native).IsAll(host.Bounds(), ArgbOf(kPlum));
  }));
}

}  // namespace
}  // namespace hvml
