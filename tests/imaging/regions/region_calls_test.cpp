#include "harness/worlds.h"

namespace hvml {
namespace {

constexpr Rect kUpright = {0, 0, 10, 4};
constexpr Rect kFoot = {6, 0, 10, 10};

TEST_CASE_FIXTURE(Started, "a set operation may store into either operand, and sizes the handle to the record") {
  const TestRegion shape = {kUpright, kFoot};
  const TestRegion box = {RectOfSize(10, 10)};
  CHECK(HandleLogicalSize(RegionHandle(shape)) == 36);
  CHECK(shape->size == 36);

  SubtractRegions(box, shape, shape);
  CHECK(RegionsEqual(shape, TestRegion{{0, 4, 6, 10}}));
  CHECK(HandleLogicalSize(RegionHandle(shape)) == 10);
  XorRegions(shape, box, shape);
  CHECK(RegionsEqual(shape, TestRegion{kUpright, kFoot}));
  IntersectRegions(shape, shape, shape);
  CopyRegionData(shape, box);
  CHECK(IsPointInRegion({9, 9}, box));
  CHECK(!IsPointInRegion({5, 9}, box));
  CHECK(!DoesRectTouchRegion(&kUpright, TestRegion{{0, 4, 6, 10}}));
}

TEST_CASE_FIXTURE(Started, "regions move, shrink and scale") {
  const TestRegion shape = {kUpright, kFoot};
  InsetRegionBy(shape, 1, 1);
  OffsetRegionBy(shape, -1, 2);
  CHECK(RegionsEqual(shape, TestRegion{{3, 0, 11, 2}, {9, 0, 11, 8}}));

  constexpr Rect kFrom = RectOfSize(10, 10), kTo = {100, 0, 120, 5}, kFlat = RectOfSize(0, 10);
  MapRegionBetweenRects(shape, &kFlat, &kTo);
  CHECK(GetImagingError() == Error::kBadParameter);
  MapRegionBetweenRects(shape, &kFrom, &kTo);
  CHECK(GetImagingError() == Error::kNone);
  CHECK(RegionsEqual(shape, TestRegion{{106, 0, 122, 1}, {118, 0, 122, 4}}));

  const TestRegion empty;
  OffsetRegionBy(empty, 5, 5);
  CHECK(IsRegionEmpty(empty));
  CHECK(!RegionsEqual(empty, TestRegion()));
}

TEST_CASE_FIXTURE(Started, "a one-bit image becomes a region, and a deeper one empties it") {
  const TestRegion region;
  const TestWorld image(PixelFormat::kIndexed1, {10, 20, 18, 29});
  image.SetPixel(28, 12, 1);
  image.Row(13)[1] = 0x7F;  // Past the right edge.
  CHECK(RegionFromBitImage(region, image.Bits()) == Error::kNone);
  CHECK(RegionsEqual(region, TestRegion{{12, 28, 13, 29}}));

  CHECK(RegionFromBitImage(region, TestWorld(PixelFormat::kIndexed2, 8, 8).Bits()) == Error::kBadImagingArgument);
  CHECK(IsRegionEmpty(region));
}

TEST_CASE_FIXTURE(Started, "null regions are refused, and a size field is not trusted") {
  const TestRegion shape = {kUpright, kFoot};
  UnionRegions(nullptr, shape, shape);
  CHECK(GetImagingError() == Error::kNullRegion);
  CHECK(IsRegionEmpty(nullptr));
  CHECK(!IsPointInRegion({}, nullptr));
  CHECK(GetImagingError() == Error::kNullRegion);

  shape->size = 60000;
  const TestRegion copy;
  CopyRegionData(shape, copy);
  CHECK(RegionsEqual(copy, TestRegion{kUpright, kFoot}));
}

TEST_CASE_FIXTURE(Started, "a result that is too large empties only the destination") {
  const TestWorld image(PixelFormat::kIndexed1, 256, 256);
  const TestRegion columns, rows, result = {kFoot};
  image.Paint([](int h, int) { return h % 2; });
  RegionFromBitImage(columns, image.Bits());
  image.Paint([](int, int v) { return v % 2; });
  RegionFromBitImage(rows, image.Bits());

  IntersectRegions(columns, rows, result);
  CHECK(GetImagingError() == Error::kRegionTooLarge);
  CHECK(IsRegionEmpty(result));
  CHECK((IsPointInRegion({0, 1}, columns) && IsPointInRegion({1, 0}, rows)));
}

}  // namespace
}  // namespace hvml
