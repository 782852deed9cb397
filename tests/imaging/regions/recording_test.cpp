#include "imaging/regions/recording.h"
#include "harness/worlds.h"
#include "imaging/geometry/polygons.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "recorded outlines enclose their exclusive or") {
  DrawingPort* port = GetCurrentPort(nullptr);
  const TestRegion result;
  StartRegionCapture();
  CHECK(port->penVisibility == -1);
  imaging::RecordRectIntoRegion({0, 0, 4, 8});
  imaging::RecordRegionIntoRegion(TestRegion{{0, 4, 4, 12}, {4, 8, 6, 12}});
  FinishRegionCapture(result);
  CHECK(RegionsEqual(result, TestRegion{{0, 0, 4, 4}, {0, 8, 6, 12}}));

  FinishRegionCapture(result);
  CHECK(port->penVisibility == 0);
  CHECK(!IsRegionEmpty(result));
}

TEST_CASE_FIXTURE(Started, "a recording that overflows gives the empty region, and the next starts afresh") {
  const TestRegion result = {{0, 0, 1, 1}};
  StartRegionCapture();
  imaging::RecordLineIntoRegion({0, 0}, {5000, 5000});
  CHECK(GetImagingError() == Error::kRegionRecordingFull);
  FinishRegionCapture(result);
  CHECK(GetImagingError() == Error::kRegionRecordingFull);
  CHECK(IsRegionEmpty(result));

  StartRegionCapture();
  imaging::RecordRectIntoRegion({1, 2, 3, 4});
  FinishRegionCapture(result);
  CHECK(result->bounds == Rect{1, 2, 3, 4});
}

TEST_CASE_FIXTURE(Started, "a polygon starts at the pen, and can be moved, scaled and recorded as a region") {
  DrawingPort* port = GetCurrentPort(nullptr);
  port->penLocation = {1, 1};
  const PolygonHandle polygon = StartPolygonCapture();
  for (const Point corner : {Point{1, 5}, {3, 5}, {3, 1}, {1, 1}}) imaging::RecordLineIntoPolygon(corner);
  CHECK(FinishPolygonCapture() == Error::kNone);
  CHECK(FinishPolygonCapture() == Error::kNone);
  CHECK(port->penVisibility == 0);
  CHECK(HandleLogicalSize(polygon) == 30);
  CHECK((*polygon)->bounds == Rect{1, 1, 3, 5});

  constexpr Rect kFrom = RectOfSize(1, 1), kTo = RectOfSize(2, 3);
  OffsetPolygonBy(polygon, 1, -1);
  MapPolygonBetweenRects(polygon, &kFrom, &kTo);
  CHECK((*polygon)->bounds == Rect{0, 4, 6, 12});

  const TestRegion result;
  StartRegionCapture();
  imaging::RecordPolygonIntoRegion(polygon);
  FinishRegionCapture(result);
  CHECK(RegionsEqual(result, TestRegion{{0, 4, 6, 12}}));
}

TEST_CASE_FIXTURE(Started, "points that a polygon's size cannot count are dropped") {
  const PolygonHandle polygon = StartPolygonCapture();
  for (int i = 0; i < 16400; ++i) imaging::RecordLineIntoPolygon(PointAt(i, 0));
  CHECK(GetImagingError() == Error::kOutOfMemory);
  FinishPolygonCapture();
  CHECK((*polygon)->size == 65534);
  CHECK((*polygon)->bounds.right == 16379);
}

}  // namespace
}  // namespace hvml
