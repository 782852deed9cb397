/*
 * Checks the manager's smaller services: the pixel format registry, the lookup of routines by
 * number, the choice of a depth, scale classes, grey tables and the transforming of regions. The
 * cases are independent tables of inputs and expected answers, apart from the first, which stops
 * the manager and must start it again.
 */
#include "harness/worlds.h"
#include "hvml/image_compression.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "the registry knows its formats from the manager's start to its stop") {
  for (const auto& [code, depth] :
       {std::pair{40u, 8}, {"yuvs"_cc, 16}, {"B565"_cc, 16}, {"24BG"_cc, 24}, {"RGBA"_cc, 32}, {"abcd"_cc, 0}}) {
    // An unregistered code has depth 0, which is also the answer for a known one once the manager
    // has stopped.
    CHECK(PixelFormatDepth(PixelFormat{code}) == depth);
  }

  PixelFormatInfo info = {.recordSize = 10, .reserved = 1, .reserved2 = {1}};
  CHECK(GetPixelFormatInfo(PixelFormat{"abcd"_cc}, &info) == Error::kCodecUnimplemented);
  CHECK(GetPixelFormatInfo(PixelFormat::kL565, &info) == Error::kNone);
  // The caller's recordSize bounds what is written: with 10, the early fields are filled and
  // reserved2 keeps its 1.
  CHECK((info.recordSize == 10 && info.reserved == 0 && info.bitsPerPixel == 16 && info.reserved2[0] == 1));

  CHECK(StopImageCompression() == Error::kNone);
  CHECK(PixelFormatDepth(PixelFormat::kRgba) == 0);
  CHECK(InitImageCompressionGlobals() != nullptr);
  CHECK(PixelFormatDepth(PixelFormat::kRgba) == 32);
}

TEST_CASE_FIXTURE(Started, "a call's routine can be looked up, unless its slot is empty") {
  // The cast must match the routine's real signature, since nothing checks it before the call.
  const auto version = reinterpret_cast<Error (*)(int32_t*)>(GetImageCompressionTrapAddress(0));
  int32_t answer = 0;
  CHECK(version(&answer) == Error::kNone);
  CHECK(answer == 18);
  for (const int16_t number : {2, 34, 64, -2, 135, -108}) CHECK(GetImageCompressionTrapAddress(number) == nullptr);
}

TEST_CASE_FIXTURE(Started, "the nearest depth is never a smaller one, and keeps to colour or grey if it can") {
  const auto nearest = [](std::initializer_list<int> bits, int16_t depth) {
    uint16_t flags = 0;
    for (const int bit : bits) flags |= 1 << bit;
    return NearestSupportedDepth(flags, depth);
  };
  // Bits 2 to 5 stand for depths 4 to 32, that is 1 << bit, and bit 6 for 24. Bits 8 and 9 are the
  // greys 34 and 36.
  CHECK(nearest({5, 6}, 24) == 24);
  CHECK(nearest({5}, 24) == 32);
  CHECK(nearest({4, 6}, 32) == 24);
  CHECK(nearest({5, 6}, 16) == 32);
  // The sole choice, 36, has four bits of grey, too few for 8, so the answer is 0.
  CHECK(nearest({9}, 8) == 0);
  CHECK(nearest({3, 9}, 34) == 36);
  CHECK(nearest({2, 10}, 34) == 4);
  // Colour 32 wins over the much closer grey 34, because depth 1 counts as colour. With no colour
  // on offer, the grey is taken.
  CHECK(nearest({5, 8}, 1) == 32);
  CHECK(nearest({8}, 1) == 34);
  CHECK(nearest({3, 5}, 12) == 0);
}

TEST_CASE_FIXTURE(Started, "scale ratios, grey tables and worlds for a depth") {
  // Half of 321 is rounded down to 160. One pixel too many, or doubling along one axis alone,
  // gives 0, and the starting value of 1 shows that 0 is really written.
  for (const auto& [width, height, expected] :
       {std::array{321, 240, 0x40}, {160, 120, 0x20}, {642, 480, 0x80}, {643, 480, 0}, {321, 480, 0}}) {
    uint8_t scaleClass = 1;
    ClassifyScaleRatio(&scaleClass, 321, 240, width, height);
    CHECK(scaleClass == expected);
  }

  // A coloured third entry does not matter here, but a coloured second one does.
  CHECK(IsGrayColorTable(MakeColorTable({{1, 1, 1}, {5, 5, 5}, {9, 0, 0}})));
  CHECK(!IsGrayColorTable(MakeColorTable({{1, 1, 1}, {9, 0, 0}, {5, 5, 5}})));
  CHECK(!IsGrayColorTable(nullptr));

  const Rect bounds = RectOfSize(4, 4);
  for (const auto& [depth, pixelSize] : {std::pair{36, 4}, {24, 32}, {0, 32}, {8, 8}}) {
    OffscreenWorld world = nullptr;
    REQUIRE(NewWorldForDepth(&world, depth, &bounds, nullptr, nullptr, 0) == Error::kNone);
    CHECK((*world->pixelMap)->pixelSize == pixelSize);
    // Depths 36 and 8 both have indexed pixels, and just the first gets greys. Direct worlds are
    // left out of the check.
    if (pixelSize <= 8) CHECK(IsGrayColorTable((*world->pixelMap)->colorTable) == (depth == 36));
  }
}

TEST_CASE_FIXTURE(Started, "a region follows a scaling, and a flip") {
  // An L shape, so that a result that kept just the bounding box would be caught.
  const TestRegion scaled = {RectOf(0, 0, 2, 8), RectOf(0, 0, 8, 2)};
  TransformMatrix3x3 matrix = kIdentityMatrix;
  ComposeScaling(&matrix, 2 * kFixedOne, kFixedOne, 0, 0);
  ComposeTranslation(&matrix, 0, 10 * kFixedOne);
  CHECK(TransformRegion(&matrix, scaled) == Error::kNone);
  // Horizontal edges double and vertical ones move by 10: right edge 8 becomes 16, and bottom edge
  // 2 becomes 12.
  CHECK(RegionsEqual(scaled, TestRegion{RectOf(10, 0, 12, 16), RectOf(10, 0, 18, 4)}));

  matrix = kIdentityMatrix;
  ComposeScaling(&matrix, -kFixedOne, kFixedOne, 0, 0);
  CHECK(TransformRegion(&matrix, scaled) == Error::kNone);
  // The flip acts on the region already scaled. At height 16 just the upright, now from -4 to 0,
  // is left, so -14 is outside though within the bounds.
  CHECK(IsPointInRegion(PointAt(-2, 16), scaled));
  CHECK(!IsPointInRegion(PointAt(-14, 16), scaled));
}

}  // namespace
}  // namespace hvml
