/*
 * Records lines as the points of a polygon, and moves, maps and disposes of polygons.
 * StartPolygonCapture puts a new block in the globals and marks the port; RecordLineIntoPolygon
 * then appends to that block until FinishPolygonCapture takes it out, computes its bounds and
 * trims it. The size field says how much of the block is in use, and the block may be larger
 * during recording.
 */
#include "imaging/geometry/polygons.h"

#include "imaging/blocks.h"
#include "imaging/error.h"
#include "imaging/geometry/mapping.h"
#include "imaging/globals.h"
#include "imaging/ports/current_port.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

constexpr int kGrowthBytes = 32 * sizeof(Point);

PolygonHandle RecordedPolygon() { return OwnGlobals().recordedPolygon.As<PolygonRecord>(); }

Error AppendPoint(PolygonHandle polygon, Point point) {
  const size_t size = (*polygon)->size + sizeof point;
  // The sum is a size_t, so it cannot wrap before this test against the largest 16-bit size.
  if (size > UINT16_MAX) return Error::kOutOfMemory;
  // Room is added for 32 points at a time. The record is reached through the handle again
  // afterwards, since resizing may move the block.
  if (size > BytesOf(polygon).size()) TRY(TryResizeHandle(polygon, (*polygon)->size + kGrowthBytes));
  (*polygon)->size = size;
  (*polygon)->Points().back() = point;
  return Error::kNone;
}

}  // namespace

std::span<Point> PointsOf(PolygonHandle polygon) {
  const size_t bytes = ReadableBytes(polygon);
  if (bytes < sizeof(PolygonRecord)) return {};
  // During recording the size field is the smaller limit, because of the spare room; in a block
  // that is too short for its size field, the block is.
  return (*polygon)->Points().first(std::min((*polygon)->Count(), (bytes - sizeof(PolygonRecord)) / sizeof(Point)));
}

void DisposePolygonHandle(PolygonHandle polygon) {
  if (!polygon) return SetImagingError(Error::kBadImagingArgument);
  // Later lines must not go into a released block. FinishPolygonCapture then finds no polygon and
  // only restores the port.
  if (polygon == RecordedPolygon()) OwnGlobals().recordedPolygon = nullptr;
  ReleaseHandle(polygon);
}

void OffsetPolygonBy(PolygonHandle polygon, int16_t dh, int16_t dv) {
  if (!polygon) return SetImagingError(Error::kBadImagingArgument);
  (*polygon)->bounds = Offset((*polygon)->bounds, dh, dv);
  for (Point& point : PointsOf(polygon)) point = point + PointAt(dh, dv);
}

void MapPolygonBetweenRects(PolygonHandle polygon, const Rect* from, const Rect* to) {
  if (!polygon) return SetImagingError(Error::kBadImagingArgument);
  // The mapping is checked before anything is written, so on failure the polygon stays as it was.
  const Result<RectMapping> map = RectMapping::Between(*from, *to);
  if (!map) return SetImagingError(map.error());
  (*polygon)->bounds = (*map)((*polygon)->bounds);
  for (Point& point : PointsOf(polygon)) point = (*map)(point);
}

PolygonHandle StartPolygonCapture() {
  const PolygonHandle polygon = AllocateRecordHandle<PolygonRecord>(kGrowthBytes);
  if (!polygon) {
    SetImagingError(Error::kOutOfMemory);
    return nullptr;
  }
  (*polygon)->size = sizeof(PolygonRecord);
  OwnGlobals().recordedPolygon = polygon;

  DrawingPort& port = *CurrentPort();
  port.recordsPolygon = true;
  --port.penVisibility;
  return polygon;
}

Error FinishPolygonCapture() {
  DrawingPort& port = *CurrentPort();
  // Clearing the mark here lets a second call return without raising penVisibility again.
  if (!std::exchange(port.recordsPolygon, false)) return Error::kNone;
  ++port.penVisibility;

  const PolygonHandle polygon = RecordedPolygon();
  if (!polygon) return Error::kNone;
  OwnGlobals().recordedPolygon = nullptr;
  if (const std::span points = PointsOf(polygon); !points.empty()) (*polygon)->bounds = BoundsOf(points);
  return Report(TryResizeHandle(polygon, (*polygon)->size));
}

void RecordLineIntoPolygon(Point to) {
  const PolygonHandle polygon = RecordedPolygon();
  if (!polygon) return;
  // The first line adds two points and later ones add one, so three lines give four points.
  if ((*polygon)->Count() == 0) Report(AppendPoint(polygon, CurrentPort()->penLocation));
  Report(AppendPoint(polygon, to));
}

}  // namespace hvml::imaging
