/*
 * Carries out the region calls on handles. A call that changes a region checks its handles with
 * Given(), reads the operands through ViewOf(), has the result worked out, and ends in Store(),
 * which resizes and rewrites the block. Views go stale when their handle is resized, so the result
 * must be complete before Store() begins. If no shape can be made, offsetting and mapping leave
 * the region as it was, while the other operations empty it.
 */
#include "imaging/regions/regions.h"

#include "imaging/blocks.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/regions/region_algebra.h"

namespace hvml::imaging {
namespace {

/// False, with the imaging error set, when any of the regions is null.
template <typename... Regions>
bool Given(Regions... regions) {
  if ((regions && ...)) return true;
  SetImagingError(Error::kNullRegion);
  return false;
}

/// `view` may be that of the region itself. A failure leaves the region empty.
Error Store(const RegionView& view, RegionHandle region) {
  // The lambda below follows the handle anew at each call, because resizing may move the block.
  const uint16_t size = sizeof(RegionRecord) + view.data.size_bytes();
  auto data = [&] { return reinterpret_cast<int16_t*>(*region + 1); };
  // The scan lines are already in place. Going on could resize the block from under the view.
  if (view.data.data() == data()) return Error::kNone;

  // A shaped region's size field is not trusted to be the size of its block.
  if (size != (*region)->size || !view.IsRect()) {
    // On failure the record is cut down to a bare header with zero bounds, which reads as an empty
    // rectangle, so no stale scan lines are left to be read.
    if (const Error error = TryResizeHandle(region, size); Failed(error)) {
      **region = {sizeof(RegionRecord)};
      return Report(error);
    }
  }
  **region = {size, view.bounds};
  std::ranges::copy(view.data, data());
  return Error::kNone;
}

Error Store(const Result<RegionShape>& shape, RegionHandle region) {
  if (shape) return Store(shape->View(), region);
  // The region is emptied first, but the error handed back is the shape's, not that of this store.
  Store(RegionView(), region);
  return Report(shape.error());
}

/// For changes that, if they fail, leave the region as it was.
void StoreIfMade(const Result<RegionShape>& shape, RegionHandle region) {
  if (!Failed(Report(shape.error()))) Store(shape, region);
}

void Combine(RegionOperation operation, RegionHandle a, RegionHandle b, RegionHandle destination) {
  if (!Given(a, b, destination)) return;
  const RegionView viewA = ViewOf(a);
  const RegionView viewB = ViewOf(b);
  // Some combinations are settled without building a shape. The result may then be the view of an
  // operand, which Store() recognizes if that operand is also the destination.
  if (const std::optional<RegionView> result = CombineAtOnce(operation, viewA, viewB)) {
    Store(*result, destination);
  } else {
    Store(CombineShapes(operation, viewA, viewB), destination);
  }
}

Result<RegionShape> ShapeOfMap(const BitMapRecord* image) {
  if (!image) return Error::kBadParameter;
  const PixelMapRecord* map = AsPixelMap(image);
  // Only one bit per pixel can be read as inside or outside, so a map of 8-bit pixels is turned
  // down here.
  if (map && map->pixelSize > 1) return Error::kBadImagingArgument;
  const uint8_t* pixels = map ? PixelAddressOf(*map) : image->baseAddress;
  if (!pixels || pixels == HostDrawnBase()) return Error::kBadParameter;
  return ShapeOfBitImage(pixels, map ? map->RowBytes() : image->rowBytes, map ? map->bounds : image->bounds);
}

}  // namespace

RegionView ViewOf(RegionHandle region) {
  const RegionRecord& record = **region;
  // A size no larger than the header means a rectangle, and the block's real size need not be
  // looked up.
  if (record.size <= sizeof record) return {record.bounds};
  return RegionView::Of(record, ReadableBytes(region));
}

RegionHandle AllocEmptyRegion() {
  const RegionHandle region = AllocSizedRecordHandle<RegionRecord>();
  if (!region) SetImagingError(Error::kOutOfMemory);
  return region;
}

void ReleaseRegion(RegionHandle region) {
  if (Given(region)) ReleaseHandle(region);
}

void CopyRegionData(RegionHandle source, RegionHandle destination) {
  // Copying a region to itself changes nothing, but a null handle is still reported, as Given()
  // comes first.
  if (Given(source, destination) && source != destination) Store(ViewOf(source), destination);
}

void MakeRegionEmpty(RegionHandle region) { SetRegionToCoords(region, 0, 0, 0, 0); }

void SetRegionToCoords(RegionHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  const Rect rect = {top, left, bottom, right};
  SetRegionToRect(region, &rect);
}

void SetRegionToRect(RegionHandle region, const Rect* rect) {
  // Every empty rectangle is stored as all zeros: top 10, bottom 10, left 0, right 20 becomes 0,
  // 0, 0, 0. Scan lines the region had are dropped.
  if (Given(region)) Store(RegionView{rect->IsEmpty() ? Rect{} : *rect}, region);
}

Error RegionFromBitImage(RegionHandle region, const BitMapRecord* image) {
  // A bad image empties the region as well as being reported; a null region is the only case where
  // nothing is written.
  return Given(region) ? Store(ShapeOfMap(image), region) : Error::kNullRegion;
}

Error StoreRegionPoints(std::span<const Point> points, RegionHandle region) {
  return Given(region) ? Store(ShapeOfPoints(points), region) : Error::kNullRegion;
}

Error StoreRegionShape(const Result<RegionShape>& shape, RegionHandle region) {
  return Given(region) ? Store(shape, region) : Error::kNullRegion;
}

void OffsetRegionBy(RegionHandle region, int16_t dh, int16_t dv) {
  if (Given(region) && (dh != 0 || dv != 0)) StoreIfMade(OffsetShape(ViewOf(region), dh, dv), region);
}

void InsetRegionBy(RegionHandle region, int16_t dh, int16_t dv) {
  if (Given(region) && (dh != 0 || dv != 0)) Store(InsetShape(ViewOf(region), dh, dv), region);
}

void MapRegionBetweenRects(RegionHandle region, const Rect* from, const Rect* to) {
  // Equal rectangles return before the mapping is made, so they cannot fail even where Between()
  // would give an error.
  if (!Given(region) || *from == *to) return;
  const Result<RectMapping> map = RectMapping::Between(*from, *to);
  if (!map) return SetImagingError(map.error());
  StoreIfMade(MapShape(ViewOf(region), *map), region);
}

void IntersectRegions(RegionHandle a, RegionHandle b, RegionHandle destination) {
  Combine(RegionOperation::kIntersection, a, b, destination);
}

void UnionRegions(RegionHandle a, RegionHandle b, RegionHandle destination) {
  Combine(RegionOperation::kUnion, a, b, destination);
}

void SubtractRegions(RegionHandle a, RegionHandle b, RegionHandle destination) {
  Combine(RegionOperation::kDifference, a, b, destination);
}

void XorRegions(RegionHandle a, RegionHandle b, RegionHandle destination) {
  Combine(RegionOperation::kExclusiveOr, a, b, destination);
}

bool DoesRectTouchRegion(const Rect* rect, RegionHandle region) {
  return Given(region) && Touches(ViewOf(region), *rect);
}

bool IsPointInRegion(Point point, RegionHandle region) { return Given(region) && Contains(ViewOf(region), point); }

// A null handle equals nothing, not even another null one, and sets the error.
bool RegionsEqual(RegionHandle a, RegionHandle b) { return Given(a, b) && SameRegion(ViewOf(a), ViewOf(b)); }

// A null region counts as empty, though the error is set as well.
bool IsRegionEmpty(RegionHandle region) { return !Given(region) || (*region)->bounds.IsEmpty(); }

}  // namespace hvml::imaging
