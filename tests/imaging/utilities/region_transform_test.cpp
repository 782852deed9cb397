/*
 * Checks how MapRegionThroughMatrix rewrites a region in place under different kinds of matrix.
 * RegionOf builds both the inputs and the expected results from rectangles given as top, left,
 * bottom, right. Exact mappings are compared as whole regions, while perspective and rotation are
 * sampled at single points.
 */
#include "harness/host.h"
#include "hvml/matrix.h"
#include "hvml/regions.h"

namespace hvml {
namespace {

RegionHandle RegionOf(std::initializer_list<Rect> rects) {
  RegionHandle region = AllocEmptyRegion();
  RegionHandle part = AllocEmptyRegion();
  for (const Rect& rect : rects) {
    // SetRegionToRect replaces what part held, so one scratch region serves each rectangle in
    // turn. An empty list gives an empty region.
    SetRegionToRect(part, &rect);
    UnionRegions(region, part, region);
  }
  return region;
}

TEST_CASE_FIXTURE(Started, "a shaped region is resampled through a matrix") {
  RegionHandle region = RegionOf({{0, -4, 2, 40}, {2, -4, 10, 0}});

  SUBCASE("transposed, scaled and moved") {
    // A point (h, v) goes to (v - 3, 2h), so {0, -4, 2, 40} becomes {-8, -3, 80, -1}.
    const TransformMatrix3x3 matrix = {{{0, 2 * kFixedOne, 0}, {kFixedOne, 0, 0}, {-3 * kFixedOne, 0, kFractOne}}};
    CHECK(MapRegionThroughMatrix(region, &matrix) == Error::kNone);
    CHECK(RegionsEqual(region, RegionOf({{-8, -3, 80, -1}, {-8, -1, 0, 7}})));
  }
  SUBCASE("flattened") {
    const TransformMatrix3x3 matrix = {{{0, 0, 0}, {0, kFixedOne, 0}, {0, 0, kFractOne}}};
    CHECK(MapRegionThroughMatrix(region, &matrix) == Error::kNone);
    CHECK(IsRegionEmpty(region));
  }
  SUBCASE("scaled past what is resampled pixel by pixel") {
    const TransformMatrix3x3 matrix = {{{500 * kFixedOne, 0, 0}, {0, 500 * kFixedOne, 0}, {0, 0, kFractOne}}};
    CHECK(MapRegionThroughMatrix(region, &matrix) == Error::kNone);
    CHECK(RegionsEqual(region, RegionOf({{0, -2000, 1000, 20000}, {1000, -2000, 5000, 0}})));
  }
  SUBCASE("with the horizon, at h = 16, inside the result") {
    // The divisor is 1 - h/16. Traced back, the result's point v = 4, h = 2 comes from about v =
    // 4.6, h = -2.3, inside the second rectangle, while h = 16 has no finite source.
    const TransformMatrix3x3 matrix = {{{-kFixedOne, 0, -kFractOne / 16}, {0, kFixedOne, 0}, {0, 0, kFractOne}}};
    CHECK(MapRegionThroughMatrix(region, &matrix) == Error::kNone);
    CHECK(IsPointInRegion({.v = 4, .h = 2}, region));
    CHECK_FALSE(IsPointInRegion({.v = 0, .h = 16}, region));
  }
}

TEST_CASE_FIXTURE(Started, "a mirrored or turned region maps as its rectangles do") {
  const Rect bar = {0, 0, 20, 4};
  const Rect foot = {16, 0, 20, 10};
  const TransformMatrix3x3 mirror = {{{-kFixedOne, 0, 0}, {0, kFixedOne, 0}, {100 * kFixedOne, 0, kFractOne}}};
  const TransformMatrix3x3 quarterTurn = {{{0, kFixedOne, 0}, {-kFixedOne, 0, 0}, {20 * kFixedOne, 0, kFractOne}}};
  for (const auto& [matrix, bounds] : {std::pair(mirror, Rect{0, 90, 20, 100}), {quarterTurn, Rect{0, 0, 10, 20}}}) {
    CAPTURE(bounds);
    RegionHandle shape = RegionOf({bar, foot});
    RegionHandle pieces = AllocEmptyRegion();
    for (const Rect& rect : {bar, foot}) {
      RegionHandle piece = RegionOf({rect});
      CHECK(MapRegionThroughMatrix(piece, &matrix) == Error::kNone);
      // Uniting the separately mapped pieces must equal mapping the united shape.
      UnionRegions(pieces, piece, pieces);
    }
    CHECK(MapRegionThroughMatrix(shape, &matrix) == Error::kNone);
    CHECK((*shape)->bounds == bounds);
    CHECK(RegionsEqual(shape, pieces));
  }
}

TEST_CASE_FIXTURE(Started, "a rectangular region becomes the polygon through its mapped corners") {
  RegionHandle region = RegionOf({{0, 0, 100, 100}});
  TransformMatrix3x3 matrix = kIdentityMatrix;
  ComposeRotation(&matrix, 45 * kFixedOne, 0, 0);
  CHECK(MapRegionThroughMatrix(region, &matrix) == Error::kNone);
  CHECK(IsPointInRegion({.v = 71, .h = -65}, region));
  CHECK(IsPointInRegion({.v = 135, .h = 0}, region));
  // The square becomes a diamond centred near v = 70.7, h = 0. This point lies in its bounding box
  // but past a slanted edge, since 40 + 40.7 exceeds 70.7.
  CHECK_FALSE(IsPointInRegion({.v = 30, .h = 40}, region));
}

}  // namespace
}  // namespace hvml
