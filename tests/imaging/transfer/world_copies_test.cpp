// Copies between worlds that GDI can make: whether GDI or the pixel engine makes them must not show.
#include "hvml/color.h"
#include "hvml/devices.h"
#include "hvml/ports.h"
#include "hvml/regions.h"
#include "imaging/transfer/chart.h"

namespace hvml {
namespace {

using enum PixelFormat;

constexpr int kSide = 8;
// Rows 2 to 4 of columns 3 to 5, well inside the world, so that pixels on all four sides of the
// hole must still be drawn.
constexpr Rect kHole = {2, 3, 5, 6};

/// Black and white, in a pattern that a copy from the wrong place would not match.
bool IsBlackAt(int h, int v) { return (h + 2 * v) % 3 == 0; }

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
          // The same two colours exist in every format tried here, so one expectation serves all
          // pairs of formats.
          source.PaintColors([](int h, int v) { return IsBlackAt(h, v) ? kBlackRgb : kWhiteRgb; });
          TestWorld world(to, kSide, kSide);
          world.PaintColors([](int, int) { return kWhiteRgb; });
          // The clip is set on the current port, so the destination has to be current before the
          // copy is set up.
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
              // Pixels in the hole must keep the white they started with. For example, (5, 2) is
              // black in the source, since 5 + 2 * 2 is 9, but stays white here. Outside the hole
              // the inverting mode swaps black and white.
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

TEST_CASE_FIXTURE(Started, "one-bit pixels take the port's colours, whether they come from a bit map or from a world") {
  // 0xB2 is 10110010 in binary, so columns 0, 2, 3 and 6 are set. The second byte only fills up
  // the row.
  uint8_t bits[] = {0xB2, 0};
  const BitMapRecord stencil = {bits, 2, RectOfSize(kSide, 1)};
  const auto isSet = [&](int h) { return (bits[0] >> (7 - h) & 1) != 0; };
  TestWorld oneBit(kIndexed1, kSide, 1);
  // Black stands for a set bit here, which gives this world the same picture as the bit map.
  oneBit.PaintColors([&](int h, int) { return isSet(h) ? kBlackRgb : kWhiteRgb; });

  for (const PixelFormat to : {kIndexed8, kBgra}) {
    for (const int16_t mode : {kModeCopy, kModeNotCopy}) {
      CAPTURE(to);
      CAPTURE(mode);
      const Chart world(to, kSide, Values(kSide));
      SetForeRgb(&kRedRgb);
      SetBackRgb(&kBlueRgb);
      Values expected;
      // A set bit takes the foreground and a clear bit the background, and the inverting mode
      // exchanges them. A plain copy therefore starts red, blue, red, red.
      for (int h = 0; h < kSide; ++h) expected.push_back(isSet(h) != (mode == kModeNotCopy) ? kRed : kBlue);
      const auto colors = [&] {
        Values shown;
        for (int h = 0; h < kSide; ++h) shown.push_back(world.Rgb(h, 0));
        return shown;
      };

      TransferPixelsBetweenMaps(&stencil, world.Bits(), &stencil.bounds, &world.Bounds(), mode, nullptr);
      CHECK(colors() == expected);
      // Wipes the first result, since the copy from the world is expected to give the very same
      // colours.
      world.Fill(0);
      TransferPixelsBetweenMaps(oneBit.Bits(), world.Bits(), &oneBit.Bounds(), &world.Bounds(), mode, nullptr);
      CHECK(colors() == expected);
    }
  }
}

TEST_CASE_FIXTURE(Started,
                  "the current device's colour search routine chooses the pixels of a copy into an 8-bit "
                  "world, whatever the source and however the copy is cut") {
  // Gives the same answer for any colour. The real pixels for red and black would differ from each
  // other, so a copy that does not ask the routine is found out.
  ColorSearchRoutine* const answersFive = [](RgbColor*, uint32_t* value) -> Flag {
    *value = 5;
    return true;
  };
  // Larger than the world, so it cuts nothing away, but the copy still has to deal with a mask
  // region.
  const RegionHandle wide = RegionOf(kWideOpenRect);
  const RegionHandle holed = RegionOf(RectOfSize(kSide, 1), {0, 2, 1, 4});
  for (const PixelFormat from : {kBgra, kIndexed8, kIndexed1}) {
    for (const int cut : {0, 1, 2}) {
      CAPTURE(from);
      CAPTURE(cut);
      TestWorld source(from, kSide, 1);
      source.PaintColors([](int h, int) { return h % 2 ? kBlackRgb : kRedRgb; });
      const Chart world(kIndexed8, kSide, Values(kSide));
      if (cut == 1) SetPortClipRegion(holed);
      // Added after the source is painted and removed right after the copy, so that the routine
      // has a say in this copy alone.
      AddColorSearchRoutine(answersFive);
      TransferPixelsBetweenMaps(source.Bits(), world.Bits(), &source.Bounds(), &world.Bounds(), kModeCopy,
                                cut == 2 ? wide : nullptr);
      RemoveColorSearchRoutine(answersFive);
      // The clip leaves out columns 2 and 3, which keep their 0, while the other two cuts let the
      // whole row through.
      const Values expected = cut == 1 ? Values{5, 5, 0, 0, 5, 5, 5, 5} : Values(kSide, 5);
      CHECK(world.Pixels() == expected);
    }
  }
  ReleaseRegion(wide);
  ReleaseRegion(holed);
}

TEST_CASE_FIXTURE(Started, "an inverted copy onto indexed pixels inverts their colours, on every road") {
  // Colours of the standard table, whose complements are in it too.
  const auto colorAt = [](int h, int v) -> RgbColor {
    // The steps 0 to 5 run from 0 to 0xFFFF, and the complement of a step is 5 minus that step:
    // 0x3333 turns into 0xCCCC, which is a level too.
    const auto level = [](int step) { return static_cast<uint16_t>(step * 0x3333); };
    return {level(h % 6), level((h + v) % 6), level((2 * h + v) % 6)};
  };
  const auto inverse = [&](int h, int v) {
    const RgbColor color = colorAt(h, v);
    // The complement of a 16-bit value is an int in C++, so each channel is cut back to 16 bits.
    // The mask then leaves only the colour bits to compare.
    return ArgbOf({static_cast<uint16_t>(~color.red), static_cast<uint16_t>(~color.green),
                   static_cast<uint16_t>(~color.blue)}) &
           kRgbBits;
  };
  const RegionHandle wide = RegionOf(kWideOpenRect);
  // Gives the other roads a port to be current that is neither the source nor the destination.
  TestWorld bystander(kBgra, 1, 1);
  bystander.MakeCurrent();
  for (const PixelFormat from : {kIndexed8, kBgra}) {
    for (const PixelFormat to : {kIndexed8, kBgra}) {
      for (const int road : {0, 1, 2, 3}) {
        CAPTURE(from);
        CAPTURE(to);
        CAPTURE(road);  // Into the current port, into another world, with a mask region, through a copy of its map.
        TestWorld source(from, kSide, kSide);
        source.PaintColors(colorAt);
        TestWorld world(to, kSide, kSide);
        // This record describes the same pixels from another address, so the destination cannot be
        // known as the world's by comparing pointers.
        const PixelMapRecord copy = world.Map();
        SetCurrentWorld(road == 0 ? world.port : bystander.port, nullptr);
        TransferPixelsBetweenMaps(source.Bits(), road == 3 ? AsBitMap(&copy) : world.Bits(), &source.Bounds(),
                                  &world.Bounds(), kModeNotCopy, road == 2 ? wide : nullptr);
        int wrong = 0;
        for (int v = 0; v < kSide; ++v) {
          for (int h = 0; h < kSide; ++h) wrong += world.Rgb(h, v) != inverse(h, v);
        }
        CHECK(wrong == 0);
        // Moves away from the world before it is destroyed at the end of this round, as the first
        // road has made it current.
        SetCurrentWorld(bystander.port, nullptr);
      }
    }
  }
  ReleaseRegion(wide);
}

// Makes the same copy twice, once by the library and once by calling GDI directly, and compares
// the pixel values. GDI's own result is the expectation, so no colours are worked out here.
TEST_CASE_FIXTURE(Started, "a dithered copy between worlds is GDI's plain copy, also from colours of other tables") {
  // Colours between those of the standard table, which a dithered copy by the engine would lay as a pattern.
  const auto colorAt = [](int h, int v) -> RgbColor {
    constexpr uint16_t kLevels[] = {0x1999, 0x7F7F, 0xB333, 0x4040};
    return {kLevels[h % 4], kLevels[(h + v) % 4], kLevels[(h + 2 * v) % 4]};
  };
  for (const PixelFormat from : {kBgra, kL555, kIndexed8}) {
    // The first place keeps the size and the second doubles it, which covers both plain and
    // stretched copies.
    for (const Rect& place : {RectOfSize(kSide, kSide), RectOfSize(2 * kSide, 2 * kSide)}) {
      CAPTURE(from);
      CAPTURE(place.right);
      // An 8-bit source of another table than the destination's: grey levels.
      const ColorTableHandle grays = from == kIndexed8 ? GetColorTableById(kGrayTableBase + 8) : nullptr;
      TestWorld source(from, RectOfSize(kSide, kSide), grays);
      source.PaintColors(colorAt);
      const TestWorld byLibrary(kIndexed8, place);
      const TestWorld byGdi(kIndexed8, place);
      TransferPixelsBetweenMaps(source.Bits(), byLibrary.Bits(), &source.Bounds(), &place, kModeDitherFlag, nullptr);
      const auto contextOf = [](const TestWorld& world) { return static_cast<HDC>(GetPortHostDC(AsPort(world.port))); };
      // This mode repeats or drops pixels when stretching and does not blend them, so the enlarged
      // copy brings in no new colours.
      SetStretchBltMode(contextOf(byGdi), COLORONCOLOR);
      StretchBlt(contextOf(byGdi), 0, 0, place.right, place.bottom, contextOf(source), 0, 0, kSide, kSide, SRCCOPY);
      // GDI may hold drawing calls back in a batch, so they have to be carried out before the
      // pixels are read from memory.
      GdiFlush();
      int wrong = 0;
      for (int v = 0; v < place.bottom; ++v) {
        for (int h = 0; h < place.right; ++h) wrong += byLibrary.Pixel(h, v) != byGdi.Pixel(h, v);
      }
      CHECK(wrong == 0);
      if (grays) FreeColorTableHandle(grays);
    }
  }
}

TEST_CASE_FIXTURE(Started, "a copy into a port whose pen is hidden draws nothing, on every road") {
  const RegionHandle wide = RegionOf(kWideOpenRect);
  TestWorld source(kBgra, kSide, kSide);
  source.PaintColors([](int h, int v) { return IsBlackAt(h, v) ? kBlackRgb : kRedRgb; });
  for (const PixelFormat to : {kIndexed8, kL555, kBgra}) {
    for (const int16_t mode : {kModeCopy, kModeNotCopy, kModeDitherFlag, kModeOr}) {
      for (const bool enlarged : {false, true}) {
        for (const bool masked : {false, true}) {
          CAPTURE(to);
          CAPTURE(mode);
          CAPTURE(enlarged);
          CAPTURE(masked);
          const Rect place = RectOfSize(enlarged ? 2 * kSide : kSide, enlarged ? 2 * kSide : kSide);
          // Neither start value is 0, and the source holds only black and red, so that a copy
          // which does draw leaves a visible change.
          const Chart world(to, place.right, Values(place.right * place.bottom, to == kIndexed8 ? 5 : 0x1234));
          const Values before = world.Pixels();
          const TestRegion captured;
          // A region being captured hides the pen of the current port.
          StartRegionCapture();
          TransferPixelsBetweenMaps(source.Bits(), world.Bits(), &source.Bounds(), &place, mode,
                                    masked ? wide : nullptr);
          // Ends the capture, which lets the pen show again for the second copy.
          FinishRegionCapture(captured);
          CHECK(world.Pixels() == before);
          // Repeats the copy with the pen shown. It must change something, or the check before it
          // would also have passed for a copy that has nothing to draw.
          TransferPixelsBetweenMaps(source.Bits(), world.Bits(), &source.Bounds(), &place, mode,
                                    masked ? wide : nullptr);
          CHECK(world.Pixels() != before);
        }
      }
    }
  }
  ReleaseRegion(wide);
}

// Counts calls in a global, because the routine must be a plain function and cannot capture a
// local counter.
int gBitsCalls = 0;

TEST_CASE_FIXTURE(Started, "a world's own bits routine draws every copy into it, whatever the source") {
  uint8_t bits[] = {0xB2, 0};
  const BitMapRecord stencil = {bits, 2, RectOfSize(kSide, 1)};
  for (const PixelFormat to : {kIndexed8, kBgra}) {
    TestWorld world(to, kSide, 1);
    world.PaintColors([](int, int) { return kWhiteRgb; });
    world.MakeCurrent();
    ColorDrawingRoutineTable routines;
    FillStandardColorDrawingRoutines(&routines);
    // Takes the place of the standard routine without drawing, so a pixel that changes was drawn
    // by some road around the routine.
    routines.bits = [](const BitMapRecord*, const Rect*, const Rect*, int16_t, RegionHandle) { ++gBitsCalls; };
    world.port->routines = &routines;
    // The routine draws nothing.
    const auto isWhite = [&] {
      for (int h = 0; h < kSide; ++h) {
        if (world.Rgb(h, 0) != kWhite) return false;
      }
      return true;
    };
    for (const PixelFormat from : {kIndexed1, kIndexed8, kBgra}) {
      CAPTURE(to);
      CAPTURE(from);
      TestWorld source(from, kSide, 1);
      source.PaintColors([](int h, int) { return IsBlackAt(h, 0) ? kBlackRgb : kWhiteRgb; });
      for (const int16_t mode : {kModeCopy, kModeNotCopy}) {
        gBitsCalls = 0;
        TransferPixelsBetweenMaps(source.Bits(), world.Bits(), &source.Bounds(), &world.Bounds(), mode, nullptr);
        // One call means that the copy neither went past the routine nor was cut into several
        // parts.
        CHECK(gBitsCalls == 1);
        CHECK(isWhite());
      }
    }
    gBitsCalls = 0;
    // A bit map has no colours of its own and must still go through the routine, like the sources
    // that are worlds.
    TransferPixelsBetweenMaps(&stencil, world.Bits(), &stencil.bounds, &world.Bounds(), kModeCopy, nullptr);
    CHECK(gBitsCalls == 1);
    CHECK(isWhite());
    // The table is a local declared after the world and is destroyed before it, so the port must
    // let go of it first.
    world.port->routines = nullptr;
  }
}

}  // namespace
}  // namespace hvml
