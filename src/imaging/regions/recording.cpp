/*
 * Collects inversion points in one growing handle while a port records, then turns them into a
 * region. StartRegionCapture sets up the shared globals and hides the pen, the Record functions
 * all end in RecordPointsIntoRegion, and FinishRegionCapture undoes the pen change and takes the
 * points away. An overflow is remembered in the capacity until the next start.
 */
#include "imaging/regions/recording.h"

#include "imaging/blocks.h"
#include "imaging/error.h"
#include "imaging/geometry/polygons.h"
#include "imaging/globals.h"
#include "imaging/ports/current_port.h"
#include "imaging/regions/line_edges.h"
#include "imaging/regions/region_shape.h"
#include "imaging/regions/regions.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

constexpr size_t kGrowthBytes = 256;
constexpr size_t kMaxBytes = 32760;
/// The capacity of a recording that has overflowed.
constexpr uint16_t kOverflowed = 32767;

Error MakeRoom(size_t pointCount) {
  ImagingGlobals& state = OwnGlobals();
  const size_t needed = state.regionBytesUsed + pointCount * sizeof(Point);
  // The marker must be tested before the ordinary capacity, since 32767 would otherwise pass for
  // ample room. Once set, it makes every later request fail.
  if (needed > kMaxBytes) state.regionCapacity = kOverflowed;
  if (state.regionCapacity == kOverflowed) return Error::kRegionRecordingFull;
  if (needed <= state.regionCapacity) return Error::kNone;

  // The spare bytes save a resize on each small addition: a need of 260 bytes reserves 516.
  const size_t capacity = std::min(needed + kGrowthBytes, kMaxBytes);
  TRY(TryResizeHandle(state.regionPoints, capacity));
  state.regionCapacity = capacity;
  return Error::kNone;
}

}  // namespace

void StartRegionCapture() {
  // Allocating first means that a failure leaves the port and any earlier points as they were.
  const Handle points = AllocateHandle(kGrowthBytes);
  if (!points) return SetImagingError(Error::kOutOfMemory);
  ImagingGlobals& state = OwnGlobals();
  ReleaseHandles(std::exchange(state.regionPoints, points));
  state.regionCapacity = kGrowthBytes;
  state.regionBytesUsed = 0;

  DrawingPort& port = *CurrentPort();
  port.recordsRegion = true;
  --port.penVisibility;
}

void FinishRegionCapture(RegionHandle region) {
  if (!region) return SetImagingError(Error::kNullRegion);
  DrawingPort& port = *CurrentPort();
  // Without a capture in progress, nothing changes and the pen count stays balanced.
  if (!std::exchange(port.recordsRegion, false)) return;
  ++port.penVisibility;

  ImagingGlobals& state = OwnGlobals();
  const OwnedHandle points(std::exchange(state.regionPoints, nullptr));
  // Either case empties the region, but only an overflow sets an error here.
  if (!points || state.regionCapacity == kOverflowed) {
    MakeRegionEmpty(region);
    if (points) SetImagingError(Error::kRegionRecordingFull);
    return;
  }
  StoreRegionPoints({points.Get().Data<Point>(), state.regionBytesUsed / sizeof(Point)}, region);
}

void RecordPointsIntoRegion(std::span<const Point> points) {
  ImagingGlobals& state = OwnGlobals();
  if (!state.regionPoints || Failed(Report(MakeRoom(points.size())))) return;
  // The destination is worked out after MakeRoom, because resizing may move the handle's data.
  std::ranges::copy(points, state.regionPoints.Data<Point>() + state.regionBytesUsed / sizeof(Point));
  state.regionBytesUsed += points.size_bytes();
}

// Each stretch adds its two ends. A line from h 0, v 0 to h 4, v 2 gives 0-1, 1-3 and 3-4 on rows
// 0, 1 and 2; a vertical line gives nothing.
void RecordLineIntoRegion(Point from, Point to) {
  ForEachStairStep(from, to, [](int y, int x1, int x2) {
    const Point ends[] = {PointAt(x1, y), PointAt(x2, y)};
    RecordPointsIntoRegion(ends);
  });
}

void RecordRectIntoRegion(const Rect& rect) {
  const Point corners[] = {
      {rect.top, rect.left}, {rect.top, rect.right}, {rect.bottom, rect.left}, {rect.bottom, rect.right}};
  RecordPointsIntoRegion(corners);
}

void RecordRegionIntoRegion(RegionHandle region) {
  if (!region) return SetImagingError(Error::kNullRegion);
  const RegionView view = ViewOf(region);
  if (view.IsRect()) return RecordRectIntoRegion(view.bounds);
  HandleLock lock(region);
  ForEachInversionPoint(view, [](Point point) { RecordPointsIntoRegion({&point, 1}); });
}

void RecordPolygonIntoRegion(PolygonHandle polygon) {
  if (!polygon) return SetImagingError(Error::kBadImagingArgument);
  HandleLock lock(polygon);
  const std::span points = PointsOf(polygon);
  // Starting at 1 pairs each point with the one before, so fewer than two points record nothing.
  for (size_t i = 1; i < points.size(); ++i) RecordLineIntoRegion(points[i - 1], points[i]);
}

}  // namespace hvml::imaging
