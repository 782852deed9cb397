#include "codecs/raw/source_mapping.h"

#include "support/geometry.h"
#include "support/matrix.h"
#include "support/pixel_format.h"

namespace hvml::codecs {
namespace {

/// Moves from the edge of the first destination pixel towards its centre, and off the source's far edge.
Fixed StartOfWalk(Fixed edge, Fixed step, int sourceStart, int sourceEnd) {
  int64_t start = int64_t{edge} + std::min(step, kFixedOne / 2);
  if (start >> 16 == sourceEnd) start -= kFixedOne;
  return Saturate<Fixed>(start - int64_t{sourceStart} * kFixedOne);
}

struct AxisSteps {
  Fixed start;
  Fixed step;
};

/// An enlarging walk follows the matrix. One that does not shows the source pixels at both ends of the axis and none
/// twice: it starts at the near end, or at the far one for a flip, and its steps are spread evenly over the source.
AxisSteps StepsAlongAxis(Fixed edge, Fixed step, int sourceStart, int sourceEnd, int destinationPixels) {
  if (step > -kFixedOne && step < kFixedOne) return {StartOfWalk(edge, step, sourceStart, sourceEnd), step};
  const int lastSourcePixel = sourceEnd - sourceStart - 1;
  const int64_t gaps = std::max(destinationPixels - 1, 1);
  // Rounded up, so that the last destination pixel reaches the far end.
  const auto spread =
      Saturate<Fixed>(std::max<int64_t>(kFixedOne, ((int64_t{lastSourcePixel} << 16) + gaps - 1) / gaps));
  if (step > 0) return {0, spread};
  return {Saturate<Fixed>(int64_t{lastSourcePixel} * kFixedOne), -spread};
}

/// One homogeneous coordinate of the source, as a function of the destination's column and row.
struct Gradient {
  Fixed start;
  Fixed perColumn;
  Fixed perRow;

  static Gradient From(FixedPoint origin, Fixed perColumn, Fixed perRow, Fixed constant) {
    const Fixed linear = WrappingAdd(math::MultiplyFixed(perColumn, origin.x), math::MultiplyFixed(perRow, origin.y));
    return {WrappingAdd(linear, constant), perColumn, perRow};
  }

  Fixed At(int column, int row) const {
    return WrappingAdd(start, WrappingAdd(WrappingMultiply(perColumn, column), WrappingMultiply(perRow, row)));
  }
};

/// The destination pixels of a walk from `low` to just past `high` that lie between two edges of the destination
/// rect, counted from the pixel that holds `low`.
struct Positions {
  int first;
  int end;

  static Positions Between(Fixed low, Fixed high, int nearEdge, int farEdge) {
    const int walked = static_cast<int>((int64_t{high} - low + 2 * kFixedOne - 2) >> 16);
    const int origin = low >> 16;
    return {std::max(nearEdge, origin) - origin, std::min(walked, farEdge - origin)};
  }
};

Fixed NearestFixed(Fract weight) { return static_cast<Fixed>((int64_t{weight} + (1 << 13)) >> 14); }

}  // namespace

BlitStepValues StepValuesOf(const TransformMatrix3x3& matrix, const Rect& sourceRect, const Rect& destinationRect) {
  math::Matrix inverse;
  if (!math::InverseOfMatrix(matrix, inverse)) return {};
  FixedRect mapped = math::ToFixed(sourceRect);
  math::MapFixedRect(matrix, mapped);

  FixedPoint points[] = {{mapped.left, mapped.top},
                         {WrappingAdd(mapped.left, kFixedOne), mapped.top},
                         {mapped.left, WrappingAdd(mapped.top, kFixedOne)}};
  math::MapFixedPoints(inverse, points);
  const auto [corner, across, down] = points;
  const AxisSteps columns = StepsAlongAxis(corner.x, WrappingSubtract(across.x, corner.x), sourceRect.left,
                                           sourceRect.right, destinationRect.Width());
  const AxisSteps rows = StepsAlongAxis(corner.y, WrappingSubtract(down.y, corner.y), sourceRect.top, sourceRect.bottom,
                                        destinationRect.Height());
  return {.x = columns.start, .y = rows.start, .perColumn = columns.step, .perRow = rows.step};
}

Error SourceOffsetMap::Build(const Layout& layout) {
  const Rect& from = layout.source;
  const Rect& to = layout.destination;
  entries_.Clear();
  if (!entries_.Resize(int64_t{to.Width()} * to.Height())) return Error::kOutOfMemory;
  std::ranges::fill(entries_, kNoSourcePixel);
  layout_ = layout;

  math::Matrix inverse;
  if (!math::InverseOfMatrix(layout.matrix, inverse)) return Error::kNone;
  math::Corners corners = math::CornersOf(math::ToFixed(from));
  math::MapFixedPoints(layout.matrix, corners);
  const FixedRect box = math::BoundsOf(corners);

  // Each destination pixel takes the source pixel under its centre, so that a turned or flipped image keeps all of
  // its rows and columns.
  const auto& m = inverse.m;
  const auto centreOf = [](Fixed edge) { return static_cast<Fixed>((edge & ~(kFixedOne - 1)) + kFixedOne / 2); };
  const FixedPoint origin = {centreOf(box.left), centreOf(box.top)};
  const auto xs = Gradient::From(origin, m[0][0], m[1][0], m[2][0]);
  const auto ys = Gradient::From(origin, m[0][1], m[1][1], m[2][1]);
  const auto weights = Gradient::From(origin, NearestFixed(m[0][2]), NearestFixed(m[1][2]), NearestFixed(m[2][2]));
  const auto offsetAt = [&](int column, int row) {
    const Fixed weight = weights.At(column, row);
    const auto pixelOf = [weight](Fixed value) {
      return (weight == kFixedOne ? value : math::DivideFixed(value, weight)) >> 16;
    };
    const Point pixel = PointAt(pixelOf(xs.At(column, row)), pixelOf(ys.At(column, row)));
    if (!Contains(from, pixel)) return kNoSourcePixel;
    return (pixel.v - from.top) * layout.rowBytes + (pixel.h - from.left) * layout.pixelBytes;
  };

  const auto columns = Positions::Between(box.left, box.right, to.left, to.right);
  const auto rows = Positions::Between(box.top, box.bottom, to.top, to.bottom);
  const Point corner = PointAt(box.left >> 16, box.top >> 16);
  for (int y = rows.first; y < rows.end; ++y) {
    for (int x = columns.first; x < columns.end; ++x) {
      const Point pixel = PointAt(corner.h + x, corner.v + y);
      if (!Contains(layout.drawable, pixel)) continue;
      entries_[(pixel.v - to.top) * to.Width() + pixel.h - to.left] = offsetAt(x, y);
    }
  }
  return Error::kNone;
}

void SourceOffsetMap::Mask(const uint8_t* bits, int rowBytes, int width, int height) {
  int32_t* entry = entries_.data();
  for (int y = 0; y < layout_.destination.Height(); ++y) {
    for (int x = 0; x < layout_.destination.Width(); ++x, ++entry) {
      const bool shows = x < width && y < height && Pixels<PixelFormat::kIndexed1>::Load(bits + y * rowBytes, x);
      if (!shows) *entry = kNoSourcePixel;
    }
  }
}

}  // namespace hvml::codecs
