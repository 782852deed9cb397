/*
 * Moves pixels between small worlds with TransferPixelsThroughRawCodec and checks both the result
 * and the road taken. The road shows in whether the raw codec has an open instance afterwards, so
 * a case that expects none has to run before anything has opened it. Further cases cover masks,
 * custom routines and the bitmap made from a mask region.
 */
#include "harness/worlds.h"
#include "hvml/codec_search.h"
#include "hvml/components.h"
#include "hvml/image_compression.h"

namespace hvml {
namespace {

using enum PixelFormat;

constexpr uint32_t kColors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x000000};

// Moves one colour on per column and two per row, so neighbours always differ. The 50 keeps the
// index from going negative in worlds that begin above or left of zero.
uint32_t ColorAt(int h, int v) { return kColors[(h + 2 * v + 50) % 5]; }

void PaintColors(TestWorld& world) {
  world.MakeCurrent();
  world.Paint([&](int h, int v) {
    // Widens 8 bits to 16 by repeating the byte: 0xFF * 0x101 = 0xFFFF.
    const auto wide = [&](int shift) { return static_cast<uint16_t>((ColorAt(h, v) >> shift & 0xFF) * 0x101); };
    const RgbColor color = {wide(16), wide(8), wide(0)};
    return RgbToColorIndex(&color);
  });
}

bool RawCodecIsOpen() { return OpenInstanceCount(FindBestCodec(kFirstCodec, kRawCodecType, false, 0, 0)) > 0; }

void Transfer(const TestWorld& from, const TestWorld& to, const Rect& source, const Rect& destination,
              int16_t mode = kModeCopy, RegionHandle mask = nullptr) {
  TransferPixelsThroughRawCodec(&from.Map(), &to.Map(), &source, &destination, mode, mask, 0, nullptr);
}

TEST_CASE("every source reaches every destination at four times its size, by whichever road") {
  const struct {
    PixelFormat from, to;
    bool byCodec;
  } kCases[] = {{kArgb, kB555, true}, {kArgb, kIndexed8, true}, {kIndexed8, kBgra, true}, {kB555, kBgr, true},
                {kRgb, kL565, true},  {kBgra, kArgb, false},    {kL555, kRgba, false}};

  for (const auto& c : kCases) {
    CAPTURE(c.from);
    CAPTURE(c.to);
    // Started anew for each case, so a codec opened by the one before is not counted.
    const Started library;
    TestWorld source(c.from, RectOf(-2, 4, 6, 12));
    TestWorld destination(c.to, RectOf(10, 10, 30, 30));
    PaintColors(source);
    // An indexed world is filled with an index, and index 0 reads back as white here.
    destination.Fill(c.to == kIndexed8 ? 0 : 0xFFFFFF);
    destination.MakeCurrent();

    const Rect to = RectOf(11, 12, 23, 28);
    Transfer(source, destination, RectOf(1, 5, 4, 9), to);
    CHECK(RawCodecIsOpen() == c.byCodec);
    int wrong = 0;
    for (int v = 10; v < 30; ++v) {
      for (int h = 10; h < 30; ++h) {
        // Undoes the enlargement. Pixel (17, 16) comes from column 5 + 5 / 4 = 6 and row 1 + 5 / 4
        // = 2, which is red.
        const uint32_t expected = Contains(to, PointAt(h, v)) ? ColorAt(5 + (h - 12) / 4, 1 + (v - 11) / 4) : 0xFFFFFF;
        wrong += destination.Rgb(h, v) != expected;
      }
    }
    CHECK(wrong == 0);
  }
}

TEST_CASE_FIXTURE(Started, "other modes and resolutions are left to the imaging layer") {
  TestWorld source(kArgb, 4, 1), destination(kArgb, 4, 1);
  destination.MakeCurrent();
  Transfer(source, destination, source.Bounds(), source.Bounds(), kModeOr);
  // Just over 8 apart in fixed point, by the smallest step there is; taking that step back below
  // lets the codec in.
  source.Map().verticalResolution = destination.Map().verticalResolution + 8 * kFixedOne + 1;
  Transfer(source, destination, source.Bounds(), source.Bounds());
  CHECK(!RawCodecIsOpen());
  source.Map().verticalResolution -= 1;
  Transfer(source, destination, source.Bounds(), source.Bounds());
  CHECK(RawCodecIsOpen());
}

TEST_CASE_FIXTURE(Started, "a mask holds, whatever its shape and whichever port is current") {
  TestWorld black(kArgb, 4, 3), destination(kArgb, RectOf(1, 1, 4, 5)), bystander(kArgb, RectOf(1, 1, 4, 5));
  // Current throughout and with the destination's bounds, so drawing that went to the wrong port
  // would show.
  bystander.Fill(0xFFFFFF);
  bystander.MakeCurrent();
  const auto through = [&](const TestRegion& mask) {
    destination.Fill(0xFFFFFF);
    Transfer(black, destination, black.Bounds(), destination.Bounds(), kModeCopy, mask);
    return destination.Sketch();
  };
  // The destination begins at (1, 1), so mask columns 2 and 3 are the middle two of the sketch,
  // and row 3 is left out.
  CHECK(through({RectOf(0, 2, 3, 4)}) == ".##.\n.##.\n....\n");
  CHECK(through({RectOf(1, 1, 2, 5), RectOf(1, 4, 9, 9)}) == "####\n...#\n...#\n");
  CHECK(through({RectOf(7, 7, 9, 9)}) == "....\n....\n....\n");
  CHECK(bystander.Sketch() == "....\n....\n....\n");
}

TEST_CASE_FIXTURE(Started, "a custom routine sees the source rect as a map of its own") {
  TestWorld source(kIndexed4, RectOf(2, 2, 6, 10));
  // The top left pixel of `from`. It lies 3 pixels into its row, and so in the middle of a byte.
  source.SetPixel(5, 3, 9);
  static int seen;
  const Rect from = RectOf(3, 5, 5, 8);
  const auto routine = [](const BitMapRecord* bits, const Rect* rect, const Rect*, int16_t mode, RegionHandle) {
    CHECK(*rect == RectOfSize(3, 2));
    CHECK(mode == kModeXor);
    // The map's bounds may begin left of the rect, so the pixel is counted from the bounds.
    seen = Pixels<kIndexed4>::Load(bits->baseAddress, rect->left - bits->bounds.left);
  };
  // The accuracy flag is taken off before the routine sees the mode, and no destination map is
  // needed.
  TransferPixelsThroughRawCodec(&source.Map(), nullptr, &from, &from, kModeXor | kModeNormalAccuracyFlag, nullptr, 0,
                                routine);
  CHECK(seen == 9);
}

TEST_CASE_FIXTURE(Started, "mask bits show the region from the origin, in storage that is used again") {
  TemporaryMaskBitMap mask = {.bits = {.bounds = RectOfSize(10, 2)}};
  MakeTemporaryPixMap(TestRegion{RectOf(20, 31, 21, 99)}, &mask, PointAt(30, 20));
  const auto bits = [&] { return Bytes(mask.bits.baseAddress, mask.bits.baseAddress + 2 * mask.bits.rowBytes); };
  // Column 31 is one right of the origin, so bit 0 is clear and bits 1 to 9 are set: 0x7F, 0xC0.
  // Rows take 8 bytes, and the second lies below the region.
  CHECK(bits() == Bytes{0x7F, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

  const Handle storage = mask.storage;
  MakeTemporaryPixMap(nullptr, &mask, {});
  CHECK(Handle(mask.storage) == storage);
  // Without a region the bits are all cleared, so nothing of the earlier mask is left in the
  // storage.
  CHECK(bits() == Bytes(16));
}

}  // namespace
}  // namespace hvml
