/*
 * Maps a region through a matrix by way of two bit images. ResampleShape paints the region into
 * the first, walks the pixels of the target box, takes each back through the inverse matrix and
 * copies the bit it finds there, then encodes the second image as a region. Working backwards
 * visits every target pixel once, so enlarging leaves no holes between mapped pixels.
 */
#include "imaging/regions/region_resample.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "imaging/regions/row_walker.h"
#include "support/buffer.h"
#include "support/geometry.h"

namespace hvml::imaging {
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
  Result<RegionShape> Shape() const { return ShapeOfBitImage(bits_.data(), rowBytes_, bounds_); }

  // The bounds test comes first because a mapped point may lie anywhere, and the index would then
  // fall outside the buffer.
  bool IsSet(Point p) const { return hvml::Contains(bounds_, p) && (bits_[ByteOf(p)] & BitOf(p)); }
  // Has no bounds test, so the point must lie inside the image.
  void Set(Point p) { bits_[ByteOf(p)] |= BitOf(p); }

 private:
  size_t ByteOf(Point p) const { return (p.v - bounds_.top) * rowBytes_ + (p.h - bounds_.left) / 8; }
  // The leftmost pixel takes the highest bit: 10 columns from the left is byte 1, bit 0x20.
  uint8_t BitOf(Point p) const { return 0x80 >> (p.h - bounds_.left) % 8; }

  Rect bounds_;
  size_t rowBytes_;
  Buffer<uint8_t> bits_;
};

// The bounds must not be empty, since the first row is used to size the mask.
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

// Plain division rounds towards zero, which would shift pixels at negative coordinates: -7 / 2
// gives -3, and this gives -4.
int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

/// The pixel under the image of a pixel's centre; nothing for a centre on the horizon.
std::optional<Point> PixelUnder(const math::Matrix& matrix, Point pixel) {
  // In half pixels, so that the centre is a whole number: every sum below is twice the true one.
  const int64_t h = 2 * pixel.h + 1;
  const int64_t v = 2 * pixel.v + 1;
  const auto column = [&](int index) {
    return int64_t{matrix.m[0][index]} * h + int64_t{matrix.m[1][index]} * v + 2 * int64_t{matrix.m[2][index]};
  };
  const int64_t w = column(2);
  if (w == 0) return std::nullopt;

  const auto along = [&](int axis) {
    // Without perspective a shift suffices, its extra bit undoing the doubling: under the
    // identity, pixel 5 becomes 11 halves and comes back as 5. In the division below, the doubling
    // cancels out.
    if (w == 2 * int64_t{kFractOne}) return column(axis) >> (math::kFixedBits + 1);
    return FloorDivide(column(axis) << (math::kFractBits - math::kFixedBits), w);
  };
  const int64_t x = along(0);
  const int64_t y = along(1);
  // Narrowing a larger value to a Point would name an unrelated pixel.
  if (!std::in_range<int16_t>(x) || !std::in_range<int16_t>(y)) return std::nullopt;
  return PointAt(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

Rect ImageBoxOf(const Rect& bounds, const math::Matrix& matrix) {
  Rect box = bounds;
  math::MapIntRect(matrix, box);
  return box;
}

Result<RegionShape> ResampleShape(const RegionView& region, const math::Matrix& matrix, const Rect& box) {
  math::Matrix inverse;
  if (region.IsEmpty() || box.IsEmpty() || !math::InverseOfMatrix(matrix, inverse)) return RegionShape();

  const BitImage source = TRY(Paint(region));
  BitImage mapped = TRY(BitImage::Cleared(box));
  for (int16_t v = box.top; v < box.bottom; ++v) {
    for (int16_t h = box.left; h < box.right; ++h) {
      const std::optional<Point> origin = PixelUnder(inverse, {v, h});
      if (origin && source.IsSet(*origin)) mapped.Set({v, h});
    }
  }
  return mapped.Shape();
}

}  // namespace hvml::imaging
