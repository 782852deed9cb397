#include "support/geometry.h"
#include "codecs/raw/band_geometry.h"
#include "codecs/raw/source_mapping.h"
#include "harness/test.h"
#include "support/matrix.h"

namespace hvml::codecs {
namespace {

BandRequest WholeFrame(int depth, int width, int height) {
  const Rect rect = RectOfSize(width, height);
  return {
      .depth = depth, .width = width, .height = height, .endLine = height, .sourceRect = rect, .destinationRect = rect};
}

TEST_CASE("rows are padded, or as long as the description implies; 24-bit rows are always packed") {
  const auto strideOf = [](int depth, uint32_t describedSize) {
    BandRequest request = WholeFrame(depth, 5, 4);
    request.describedSize = describedSize;
    return GeometryOf(request)->rowBytes;
  };
  CHECK(strideOf(8, 0) == 8);
  CHECK(strideOf(8, 48) == 12);
  CHECK(strideOf(1, 4) == 4);
  CHECK(strideOf(24, 64) == 15);

  CHECK(*MaxRawImageBytes(10, 10, 24) == 324);
  CHECK(*RawImageBytes(10, 10, 24) == 300);
  CHECK(*RawImageBytes(10, 10, 40) == 120);
  CHECK_FALSE(RawImageBytes(10, 10, 12));
  CHECK_FALSE(RawImageBytes(-1, 10, 8));
  CHECK_FALSE(MaxRawImageBytes(32767, 32767, 32));
}

TEST_CASE("a band is refused unless all that it reads is there") {
  const auto accepts = [](auto change) {
    BandRequest request = WholeFrame(8, 5, 4);
    change(request);
    return static_cast<bool>(GeometryOf(request));
  };
  CHECK(accepts([](BandRequest& r) { r.availableSize = 3 * 8 + 5; }));
  CHECK_FALSE(accepts([](BandRequest& r) { r.availableSize = 3 * 8 + 4; }));
  CHECK(accepts([](BandRequest& r) { r.availableSize = 13, r.endLine = 2; }));
  CHECK_FALSE(accepts([](BandRequest& r) { r.availableSize = 13, r.firstLine = 2; }));
  CHECK_FALSE(accepts([](BandRequest& r) { r.height = 0; }));
  CHECK_FALSE(accepts([](BandRequest& r) { r.sourceRect.right = 6; }));
  CHECK_FALSE(accepts([](BandRequest& r) { r.depth = 32, r.width = 8192; }));
}

TEST_CASE("an enlarging walk starts half a step into the source rect; any other spreads over it from end to end") {
  const Rect source = {2, 4, 12, 24};
  // Rows from 10 to 40, columns from 20 to 10.
  const BlitStepValues steps = StepValuesOf(math::RectMapping(source, {100, 100, 140, 110}), source, {0, 0, 40, 10});
  CHECK(steps.y == kFixedOne / 4);
  CHECK(steps.perRow == kFixedOne / 4);
  CHECK(steps.x == 0);
  CHECK(steps.perColumn == 19 * kFixedOne / 9 + 1);

  math::Matrix flip = kIdentityMatrix;
  flip.m[0][0] = -kFixedOne;
  const BlitStepValues flipped = StepValuesOf(flip, source, {0, 0, 10, 20});
  CHECK(flipped.x == 19 * kFixedOne);
  CHECK(flipped.perColumn == -kFixedOne);
  CHECK(flipped.perRow == kFixedOne);

  // 20 columns onto 7 and 10 rows onto 4, flipped: the last of 7 pixels reaches column 19, the last of 4 row 0.
  flip.m[0][0] = kFixedOne / 3;
  flip.m[1][1] = -kFixedOne * 2 / 5;
  const BlitStepValues shrunk = StepValuesOf(flip, source, {0, 0, 4, 7});
  CHECK(shrunk.x == 0);
  CHECK(shrunk.perColumn == 19 * kFixedOne / 6 + 1);
  CHECK(shrunk.y == 9 * kFixedOne);
  CHECK(shrunk.perRow == -3 * kFixedOne);
}

TEST_CASE("an offset map follows the matrix, the mask and the drawable area, from the centre of each pixel") {
  const math::Matrix transpose = {{{0, kFixedOne, 0}, {kFixedOne, 0, 0}, {10 * kFixedOne, 0, kFractOne}}};
  SourceOffsetMap::Layout layout = {transpose, {1, 1, 3, 4}, {1, 11, 4, 13}, RectOfSize(99, 99), 100, 3};
  SourceOffsetMap map;
  const auto entries = [&] { return std::vector<int32_t>(map.Entries(), map.Entries() + 6); };

  REQUIRE(map.Build(layout) == Error::kNone);
  CHECK(entries() == std::vector<int32_t>{0, 100, 3, 103, 6, 106});
  const uint8_t mask[] = {0x80, 0, 0x40, 0};
  map.Mask(mask, 2, 2, 2);
  CHECK(entries() == std::vector<int32_t>{0, -1, -1, 103, -1, -1});

  layout.drawable.right = 12;
  CHECK_FALSE(map.IsFor(layout));
  REQUIRE(map.Build(layout) == Error::kNone);
  CHECK(entries() == std::vector<int32_t>{0, -1, 3, -1, 6, -1});

  layout.matrix.m[0][1] = 0;
  REQUIRE(map.Build(layout) == Error::kNone);
  CHECK(entries() == std::vector<int32_t>(6, -1));

  // A quarter turn: each destination pixel takes the source pixel under its centre, wherever the map puts it.
  const math::Matrix turn = {{{0, kFixedOne, 0}, {-kFixedOne, 0, 0}, {2 * kFixedOne, 0, kFractOne}}};
  REQUIRE(map.Build({turn, {0, 0, 2, 3}, {0, 0, 3, 2}, RectOfSize(99, 99), 100, 1}) == Error::kNone);
  CHECK(entries() == std::vector<int32_t>{100, 0, 101, 1, 102, 2});
  REQUIRE(map.Build({turn, {0, 0, 2, 3}, {-1, -1, 3, 3}, RectOfSize(99, 99), 100, 1}) == Error::kNone);
  CHECK(std::vector<int32_t>(map.Entries(), map.Entries() + 16) ==
        std::vector<int32_t>{-1, -1, -1, -1, -1, 100, 0, -1, -1, 101, 1, -1, -1, 102, 2, -1});

  layout.destination = {-32768, -32768, 32767, 32767};
  CHECK(map.Build(layout) == Error::kOutOfMemory);
}

}  // namespace
}  // namespace hvml::codecs
