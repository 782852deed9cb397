// Mapping a region through a matrix.
#include "core/dispatch/serve.h"
#include "hvml/shapes.h"
#include "imaging/error.h"
#include "imaging/regions/region_resample.h"
#include "imaging/regions/regions.h"
#include "imaging/regions/row_walker.h"
#include "imaging/scopes.h"
#include "support/buffer.h"
#include "support/geometry.h"
#include "support/matrix.h"
#include "support/result.h"

namespace hvml {
namespace imaging {
namespace {

Error MapByOutline(RegionHandle region, const math::Matrix& matrix) {
  math::Corners corners = math::CornersOf(math::ToFixed((*region)->bounds));
  TRY(math::MapFixedPoints(matrix, corners));

  hvml::StartRegionCapture();
  TRY(ImagingError());
  const Point start = math::Rounded(corners[0]);
  hvml::PlacePenAt(start.h, start.v);
  for (const FixedPoint corner : {corners[1], corners[2], corners[3], corners[0]}) {
    const Point end = math::Rounded(corner);
    hvml::DrawLineToPoint(end.h, end.v);
  }
  hvml::FinishRegionCapture(region);
  return ImagingError();
}

/// The rectangles that make up a region, a band of equal rows at a time.
Result<Buffer<Rect>> RectanglesOf(const RegionView& region) {
  const Rect& bounds = region.bounds;
  Buffer<uint8_t> mask;
  if (!mask.Resize(RegionRowWalker::MaskBytes(bounds.right, bounds.left))) return Error::kOutOfMemory;
  const auto isSet = [&](int h) { return mask[(h - bounds.left) / 8] & (0x80 >> (h - bounds.left) % 8); };

  Buffer<Rect> rects;
  RegionRowWalker walker(region, mask, bounds.left, bounds.right, bounds.left);
  for (int v = bounds.top; v < bounds.bottom;) {
    walker.Seek(v);
    const int bandEnd = std::min<int>(walker.SameUntil(), bounds.bottom);
    for (int h = bounds.left; h < bounds.right;) {
      if (!isSet(h)) {
        ++h;
        continue;
      }
      const int runStart = h;
      while (h < bounds.right && isSet(h)) ++h;
      if (!rects.Push(RectOf(v, runStart, bandEnd, h))) return Error::kOutOfMemory;
    }
    v = bandEnd;
  }
  return rects;
}

/// The union of the outlines of the region's rectangles: the shape that resampling gives, but for the rounding of
/// its edges, for work that grows with the region's rectangles instead of with its image.
Error MapByRectangles(RegionHandle region, const math::Matrix& matrix) {
  const Buffer<Rect> rects = TRY(RectanglesOf(ViewOf(region)));
  const OwnedRegion mapped(AllocEmptyRegion());
  const OwnedRegion part(AllocEmptyRegion());
  if (!mapped || !part) return Error::kOutOfMemory;
  for (const Rect& rect : rects) {
    SetRegionToRect(part.Get(), &rect);
    TRY(MapByOutline(part.Get(), matrix));
    UnionRegions(mapped.Get(), part.Get(), mapped.Get());
  }
  CopyRegionData(mapped.Get(), region);
  return ImagingError();
}

/// Past this many pixels of its image, a region is mapped by its rectangles. Resampling a box of the whole
/// coordinate plane, as a matrix that all but divides by zero asks for, would take a billion steps.
constexpr int64_t kMostPixelsResampled = int64_t{1} << 22;

Error MapByPixels(RegionHandle region, const math::Matrix& matrix) {
  const RegionView shape = ViewOf(region);
  const Rect box = ImageBoxOf(shape.bounds, matrix);
  // Resampling finds at once that a matrix without an inverse leaves nothing.
  math::Matrix inverse;
  const bool isLarge = int64_t{box.Width()} * box.Height() > kMostPixelsResampled;
  if (isLarge && math::InverseOfMatrix(matrix, inverse)) return MapByRectangles(region, matrix);
  return StoreRegionShape(ResampleShape(shape, matrix, box), region);
}

Error MapRegionThroughMatrix(RegionHandle region, const math::Matrix* matrix) {
  if (!region) return Error::kNullRegion;
  const math::Matrix& mapping = math::OrIdentity(matrix);
  return ViewOf(region).IsRect() ? MapByOutline(region, mapping) : MapByPixels(region, mapping);
}

constexpr Row kRows[] = {Serve<hvml::MapRegionThroughMatrix, MapRegionThroughMatrix>};

}  // namespace
}  // namespace imaging

extern constexpr SelectorGroup kRegionTransformSelectors = imaging::kRows;

}  // namespace hvml
