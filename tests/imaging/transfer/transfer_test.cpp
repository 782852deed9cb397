/*
 * Tests pixel transfers between worlds, bit maps and classic ports, together with the scrolling
 * and colour fills that work on the same pixels. Most cases build small charts with known pixels,
 * run one operation under a chosen port state, and compare the whole result with values worked out
 * by hand. The current port and device are shared state: colours, clip and pen are set on
 * whichever port is current, so the order in which charts are made and ports are selected matters.
 */
#include <numeric>

#include "imaging/transfer/chart.h"

namespace hvml {
namespace {

using enum PixelFormat;

Values Counting(int count) {
  Values values(count);
  std::iota(values.begin(), values.end(), 1);
  return values;
}

TEST_CASE_FIXTURE(Started, "colours survive a trip through any depth, whichever device is current") {
  // Each channel of these colours is either empty or full, so formats with five or six bits a
  // channel have nothing to round.
  const Values colors = {kWhite, kRed, kGreen, kBlue, 0};
  for (const PixelFormat format : {kIndexed8, kB555, kL555, kL565, kRgb, kBgr, kArgb, kAbgr, kRgba}) {
    CAPTURE(format);
    const Chart between(format, 5, Values(5));
    const Chart first(kBgra, 5, colors);
    // Starts out with pixels that are none of the colours, so a copy that did nothing would fail
    // the check.
    const Chart last(kBgra, 5, Values(5, 1));
    between.CopyFrom(first);
    // Makes the middle world current, so the copy back goes into a world whose device is not the
    // current one. The last check wants this device to be current still.
    SetCurrentWorld(between.port, nullptr);
    last.CopyFrom(between);
    CHECK(last.Pixels() == colors);
    CHECK(GetImagingError() == Error::kNone);
    CHECK(GetCurrentDisplayDevice() == GetWorldDisplayDevice(between.port));
  }
}

TEST_CASE_FIXTURE(Started, "a bit map takes the port's colours, also in a map that another device describes") {
  uint8_t bits[] = {0x80, 0};
  const BitMapRecord stencil = {bits, 2, RectOfSize(2, 1)};
  const Chart deep(kBgra, 2, {0, 0});
  const Chart indexed(kIndexed8, 2, {0, 0});
  // The colours go to the port of the chart made last, so red and blue are 8-bit pixel values. The
  // 32-bit chart must receive the colours themselves and not these numbers.
  const uint32_t red = SetForeRgb(&kRedRgb);
  const uint32_t blue = SetBackRgb(&kBlueRgb);

  TransferPixelsBetweenMaps(&stencil, indexed.Bits(), &stencil.bounds, &indexed.Bounds(), kModeCopy, nullptr);
  CHECK(indexed.Pixels() == Values{red, blue});
  TransferPixelsBetweenMaps(&stencil, deep.Bits(), &stencil.bounds, &deep.Bounds(), kModeNotCopy, nullptr);
  CHECK(deep.Pixels() == Values{kBlue, kRed});
  // Only the set bit draws: pixel 0 turns from blue to red, and pixel 1 is already red and is left
  // alone.
  TransferPixelsBetweenMaps(&stencil, deep.Bits(), &stencil.bounds, &deep.Bounds(), kModePatternOr, nullptr);
  CHECK(deep.Pixels() == Values{kRed, kRed});
  CHECK(indexed.port->foreColor == red);
  CHECK(indexed.port->backColor == blue);
}

TEST_CASE_FIXTURE(Started, "two colours that come to the same one-bit pixel are kept apart") {
  const Chart source(kIndexed1, 2, {1, 0});
  const Chart world(kIndexed1, 2, {0, 0});
  const RgbColor pale = {0xE000, 0xE000, 0xE000};
  // On one bit this pale grey comes to the same pixel as the white background. Converting both
  // colours plainly would turn the source's 1 and 0 into two equal pixels.
  SetForeRgb(&pale);
  world.CopyFrom(source);
  CHECK(world.Pixels() == Values{1, 0});
}

TEST_CASE_FIXTURE(Started, "the port's regions and pen limit only what is drawn into the port") {
  const Chart source(kBgra, 5, Counting(5));
  const Chart other(kBgra, 5, Values(5));
  const Chart world(kBgra, 5, Values(5));
  // The clip leaves out column 1 and the visible region ends before column 4, so together they let
  // columns 0, 2 and 3 through.
  SetPortClipRegion(RegionOf(world.Bounds(), {0, 1, 1, 2}));
  CopyRegionData(RegionOf({0, 0, 1, 4}), world.port->visibleRegion);

  DecrementPenVisibility();
  world.CopyFrom(source);
  CHECK(world.Pixels() == Values(5));
  // The hidden pen and the regions belong to the current port, so a copy into another world is
  // complete.
  other.CopyFrom(source);
  CHECK(other.Pixels() == Counting(5));

  IncrementPenVisibility();
  // The mask region also takes away column 2, which leaves columns 0 and 3 with their values 1 and
  // 4.
  world.CopyFrom(source, kModeCopy, RegionOf(world.Bounds(), {0, 2, 1, 3}));
  CHECK(world.Pixels() == Values{1, 0, 0, 4, 0});
  // This entry heeds its own mask region but not the port's: columns 1, 2 and 4 are filled
  // although the clip, the visible region or the earlier mask kept them out.
  PixelTransferRequestEntry(source.Bits(), nullptr, world.Bits(), &source.Bounds(), nullptr, &world.Bounds(), kModeCopy,
                            nullptr, RegionOf({0, 1, 1, 5}), nullptr, nullptr, 0);
  CHECK(world.Pixels() == Values{1, 2, 3, 4, 5});
}

TEST_CASE_FIXTURE(Started, "masks, the operation colour and highlighting reach the engine") {
  const Chart mask(kIndexed8, 2, {255, 0});
  const Chart source(kBgra, 4, Values(4, 0x404040));
  const Chart world(kBgra, 4, {0x101010, 0x101010, kWhite, kRed});

  const RgbColor limit = {0xFFFF, 0x3000, 0xFFFF};
  SetPortOpColor(&limit);
  // The two mask pixels stretch over four columns, so only columns 0 and 1 are drawn. There 0x40 +
  // 0x10 gives 0x50 in each channel, and the limit pins green to 0x30.
  TransferPixelsWithDeepMask(source.Bits(), mask.Bits(), world.Bits(), &source.Bounds(), &mask.Bounds(),
                             &world.Bounds(), kModeAddPin, nullptr);
  CHECK(world.Pixels() == Values{0x503050, 0x503050, kWhite, kRed});

  SetPortHiliteColor(&kRedRgb);
  // Highlighting exchanges the background colour and the highlight colour: white becomes red, red
  // becomes white, and pixels of other colours stay.
  world.CopyFrom(source, kModeHighlight);
  CHECK(world.Pixels() == Values{0x503050, 0x503050, kRed, kWhite});

  // A highlight that would not show is drawn in its complement.
  SetPortHiliteColor(&kWhiteRgb);
  world.CopyFrom(source, kModeHighlight);
  CHECK(world.Pixels() == Values{0x503050, 0x503050, kRed, 0});

  TransferPixelsWithMask(source.Bits(), nullptr, world.Bits(), &source.Bounds(), nullptr, &world.Bounds());
  CHECK(world.Pixels() == source.Pixels());
}

TEST_CASE_FIXTURE(Started, "missing maps are errors; empty rects and invalid modes merely draw nothing") {
  const Chart source(kBgra, 1, {1});
  const Chart world(kBgra, 1, {0});
  const Rect* rect = &world.Bounds();
  // A pointer that is not null may still lead to no map. This one has to be refused without being
  // read.
  const auto* bitsOfNullPort = reinterpret_cast<const BitMapRecord*>(2);

  TransferPixelsBetweenMaps(source.Bits(), nullptr, rect, rect, kModeCopy, nullptr);
  CHECK(GetImagingError() == Error::kBadParameter);
  TransferPixelsBetweenMaps(bitsOfNullPort, world.Bits(), rect, rect, kModeCopy, nullptr);
  CHECK(GetImagingError() == Error::kBadParameter);

  const Rect empty = {};
  TransferPixelsBetweenMaps(source.Bits(), world.Bits(), &empty, rect, kModeCopy, nullptr);
  // The error of the failed call before must not linger after a call that merely had nothing to
  // draw.
  CHECK(GetImagingError() == Error::kNone);
  for (const int16_t mode : {16, 64 + 16, -1}) world.CopyFrom(source, mode);
  CHECK(GetImagingError() == Error::kNone);
  CHECK(world.Pixels() == Values{0});
}

TEST_CASE_FIXTURE(Started, "two threads copy into their own ports, each in its own colours") {
  const Chart black(kIndexed1, 64, Values(64, 1));
  const Chart first(kBgra, 64, Values(64));
  const Chart second(kBgra, 64, Values(64));
  // Runs on both threads at once. The source is shared and only read, while the port, the world
  // and the count belong to one call.
  const auto wrongCopies = [&](const Chart& world, const RgbColor& color) {
    SetCurrentPort(AsPort(world.port));
    SetForeRgb(&color);
    int wrong = 0;
    for (int round = 0; round < 200; ++round) {
      // Clears the last round's pixels, so that each copy has to prove itself.
      world.Fill(0);
      world.CopyFrom(black, kModeOr);
      wrong += world.Pixels() != Values(64, ArgbOf(color));
    }
    return wrong;
  };

  // A thread that never ran leaves -1 here, which fails the last check.
  int wrongBeside = -1;
  {
    const TestThread beside([&] { wrongBeside = wrongCopies(first, kRedRgb); });
    CHECK(wrongCopies(second, kBlueRgb) == 0);
  }
  CHECK(wrongBeside == 0);
}

// The routine below can capture nothing, as it has to be a plain function, so it leaves what it
// was given in this global.
struct BitsSeen {
  uint16_t rowBytes;
  int16_t mode;
  Bytes firstRow;
} gSeen;

TEST_CASE_FIXTURE(Started, "a classic port's own bits routine is given a bit map") {
  Values pixels(17, kWhite);
  // Black at both ends of 17 pixels gives the bits 0x80, 0, 0x80, the last pixel being the top bit
  // of the third byte.
  pixels[0] = pixels[16] = 0;
  const Chart source(kBgra, 17, pixels);

  DrawingPort port;
  OpenDrawingPort(&port);
  uint8_t bits[4] = {};
  const BitMapRecord map = {bits, 4, source.Bounds()};
  SetPortBitMap(&map);
  DrawingRoutineTable routines;
  FillStandardDrawingRoutines(&routines);
  routines.bits = [](const BitMapRecord* given, const Rect*, const Rect*, int16_t mode, RegionHandle) {
    // Copies the row's bytes rather than the pointer, so the checks do not depend on how long the
    // given map lives.
    gSeen = {given->rowBytes, mode, Bytes(given->baseAddress, given->baseAddress + 3)};
  };

  port.routines = &routines;
  TransferPixelsBetweenMaps(source.Bits(), &port.bits, &map.bounds, &map.bounds, kModeOr | kModeDitherFlag, nullptr);
  CHECK(gSeen.rowBytes == 4);
  // The dither flag has been taken off before the routine sees the mode.
  CHECK(gSeen.mode == kModeOr);
  CHECK(gSeen.firstRow == Bytes{0x80, 0, 0x80});
  CHECK(bits[0] == 0);

  port.routines = nullptr;
  TransferPixelsBetweenMaps(source.Bits(), &port.bits, &map.bounds, &map.bounds, kModeCopy, nullptr);
  CHECK(Bytes(bits, bits + 4) == Bytes{0x80, 0, 0x80, 0});
  CloseDrawingPort(&port);
}

TEST_CASE_FIXTURE(Started, "scrolling through a holed clip moves what is visible at both ends, and reports the rest") {
  constexpr int kWidth = 11;
  // All 99 pixels differ and fit in eight bits, so a pixel taken from the wrong place is noticed.
  const Values before = Counting(kWidth * 9);
  const Rect area = {1, 1, 8, 10};
  const Rect hole = {3, 4, 5, 6};
  const auto shown = [&](Point p) { return Contains(area, p) && !Contains(hole, p); };

  for (const Point move : {Point{0, 2}, {0, -2}, {3, 0}, {-3, 0}, {1, -1}, {0, 0}}) {
    CAPTURE(move);
    const Chart world(kIndexed8, kWidth, before);
    SetPortClipRegion(RegionOf(world.Bounds(), hole));
    const uint32_t red = SetForeRgb(&kRedRgb);
    // The region starts out full, to show that scrolling replaces its contents and does not add to
    // them.
    const RegionHandle update = RegionOf(world.Bounds());
    ScrollPixelsInRect(&area, move.h, move.v, update);
    CHECK(world.port->foreRgb == kRedRgb);
    CHECK(world.port->foreColor == red);

    const Values after = world.Pixels();
    int wrong = 0;
    for (int i = 0; i < std::ssize(after); ++i) {
      const Point p = PointAt(i % kWidth, i / kWidth);
      // A visible point is left behind if its source was not visible. With a move of 2 to the
      // right, (6, 3) would come from (4, 3) in the hole, so it is erased and reported.
      const bool leftBehind = shown(p) && !shown(p - move);
      wrong += IsPointInRegion(p, update) != leftBehind;
      // Points left behind take the background colour, other visible points take the pixel from
      // before the move, and hidden points keep their own. The source index is used only if the
      // source lies in the area, so it stays within the values.
      wrong += after[i] != (leftBehind ? world.port->backColor : before[shown(p) ? i - move.v * kWidth - move.h : i]);
    }
    CHECK(wrong == 0);
  }

  const Chart world(kIndexed8, 3, {1, 2, 3});
  ScrollPixelsInRect(&kWideOpenRect, 1, 0, nullptr);
  // Nothing moves into column 0, which keeps its 1, and the 3 is pushed off the end.
  CHECK(world.Pixels() == Values{1, 1, 2});
}

TEST_CASE_FIXTURE(Started, "colour fills find an outline that straddles a byte") {
  // A red box from column 6 to column 10, on white with a blue speck.
  Values pixels(20 * 5, kWhite);
  for (int y = 1; y <= 3; ++y) {
    for (int x = 6; x <= 10; ++x) pixels[y * 20 + x] = y == 2 && x > 6 && x < 10 ? kWhite : kRed;
  }
  pixels[15] = kBlue;
  const Chart deep(kBgra, 20, pixels);

  for (const PixelFormat format : {kIndexed8, kL555, kBgra}) {
    CAPTURE(format);
    const Chart world(format, 20, Values(pixels.size()));
    world.CopyFrom(deep);
    const uint32_t blue = SetForeRgb(&kBlueRgb);
    Bytes bits(4 * 5, 0xAA);
    // The map covers four of the five rows in the buffer. The last row keeps its 0xAA bytes if the
    // fill stays within bounds.
    const BitMapRecord result = {bits.data(), 4, RectOfSize(32, 4)};
    // Reads a row as a big-endian word, so that column 0 is the top bit. Columns 6 to 10 are then
    // 0x03E00000.
    const auto row = [&](int y) { return LoadBig<uint32_t>(&bits[4 * y]); };

    ComputeColorMask(world.Bits(), &result, &world.Bounds(), &world.Bounds(), &kRedRgb, nullptr, 0);
    CHECK(GetImagingError() == Error::kNone);
    CHECK(Values{row(0), row(1), row(2), row(3), row(4)} == Values{0, 0x03E00000, 0x03E00000, 0x03E00000, 0xAAAAAAAA});

    // The seed lies inside the box, so only the three white pixels in columns 7 to 9 of row 2 are
    // filled.
    SeedFillColor(world.Bits(), &result, &world.Bounds(), &world.Bounds(), 7, 2, nullptr, 0);
    CHECK(Values{row(0), row(1), row(2), row(3)} == Values{0, 0, 0x01C00000, 0});

    const ColorMatchRoutine onlyBlue = [](RgbColor* color, uint32_t* isBoundary) -> Flag {
      // The routine has no parameter for its caller's data and finds the record through the
      // current device, which is why the test also checks that the device is put back.
      const auto* record = reinterpret_cast<const ColorMatchRecord*>((*GetCurrentDisplayDevice())->clientValue);
      *isBoundary = record->clientData == 42 && *color == kBlueRgb;
      return true;
    };
    SeedFillColor(world.Bits(), &result, &world.Bounds(), &world.Bounds(), 7, 2, onlyBlue, 42);
    // Only blue stops this fill, so it passes through the red outline. Row 0 lacks just the speck
    // in column 15, and the 12 bits beyond column 19 are clear.
    CHECK(Values{row(0), row(1)} == Values{0xFFFEF000, 0xFFFFF000});

    CHECK(GetCurrentDisplayDevice() == GetWorldDisplayDevice(world.port));
    CHECK(world.port->foreColor == blue);
  }
}

}  // namespace
}  // namespace hvml
