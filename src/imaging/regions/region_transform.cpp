// Mapping a region through a matrix.
#include "core/dispatch/serve.h"
#include "hvml/pixel_maps.h"
#include "hvml/shapes.h"
#include "imaging/error.h"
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

/// One bit for each pixel of a rectangle.
class BitImage {
 public:
  static Result<BitImage> Cleared(const Rect& bounds) {
    BitImage image;
    image.bounds_ = bounds;
    image.rowBytes_ = RegionRowWalker::MaskBytes(bounds.right, bounds.left);
    if (!image.bits_.Resize(uint64_t{image.rowBytes_} * bounds.Height())) return Error::kOutOfMemory;
    return image;
  }

  ByteSpan Row(int v) { return {&bits_[(v - bounds_.top) * rowBytes_], rowBytes_}; }
  BitMapRecord AsBitMap() { return {bits_.data(), static_cast<uint16_t>(rowBytes_), bounds_}; }

  bool IsSet(Point p) const { return hvml::Contains(bounds_, p) && (bits_[ByteOf(p)] & BitOf(p)); }
  void Set(Point p) { bits_[ByteOf(p)] |= BitOf(p); }

 private:
  size_t ByteOf(Point p) const { return (p.v - bounds_.top) * rowBytes_ + (p.h - bounds_.left) / 8; }
  uint8_t BitOf(Point p) const { return 0x80 >> (p.h - bounds_.left) % 8; }

  Rect bounds_;
  size_t rowBytes_;
  Buffer<uint8_t> bits_;
};

Result<BitImage> Paint(const RegionView& region) {
  const Rect& bounds = region.bounds;
  BitImage image = TRY(BitImage::Cleared(bounds));
  Buffer<uint8_t> mask;
  if (!mask.Resize(image.Row(bounds.top).size())) return Error::kOutOfMemory;

  RegionRowWalker walker(region, mask, bounds.left, bounds.right, bounds.left);
  for (int v = bounds.top; v < bounds.bottom; ++v) {
    walker.Seek(v);
    std::ranges::copy(walker.Mask(), image.Row(v).begin());
  }
  return image;
}

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

/// The pixel that holds the image of a pixel's top left corner; nothing for a corner on the horizon.
std::optional<Point> PixelUnder(const math::Matrix& matrix, Point corner) {
  const auto column = [&](int index) {
    return int64_t{matrix.m[0][index]} * corner.h + int64_t{matrix.m[1][index]} * corner.v + matrix.m[2][index];
  };
  const int64_t w = column(2);
  if (w == 0) return std::nullopt;

  const auto along = [&](int axis) {
    if (w == kFractOne) return column(axis) >> math::kFixedBits;
    return FloorDivide(column(axis) << (math::kFractBits - math::kFixedBits), w);
  };
  const int64_t h = along(0);
  const int64_t v = along(1);
  if (!std::in_range<int16_t>(h) || !std::in_range<int16_t>(v)) return std::nullopt;
  return PointAt(static_cast<int>(h), static_cast<int>(v));
}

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
  Rect box = shape.bounds;
  math::MapIntRect(matrix, box);
  math::Matrix inverse;
  if (shape.IsEmpty() || box.IsEmpty() || !math::InverseOfMatrix(matrix, inverse)) {
    MakeRegionEmpty(region);
    return Error::kNone;
  }
  if (int64_t{box.Width()} * box.Height() > kMostPixelsResampled) return MapByRectangles(region, matrix);

  const BitImage source = TRY(Paint(shape));
  BitImage mapped = TRY(BitImage::Cleared(box));
  for (int16_t v = box.top; v < box.bottom; ++v) {
    for (int16_t h = box.left; h < box.right; ++h) {
      const std::optional<Point> origin = PixelUnder(inverse, {v, h});
      if (origin && source.IsSet(*origin)) mapped.Set({v, h});
    }
  }
  const BitMapRecord image = mapped.AsBitMap();
  return RegionFromBitImage(region, &image);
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
