// Lines and shapes of any size, with any pen, pattern and mode, end and stay inside their map.
#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "pixels/lines.h"
#include "pixels/ovals.h"
#include "pixels/polygon_fill.h"
#include "pixels/scratch_stack.h"
#include "support/geometry.h"

namespace hvml::pixels {
namespace {

using enum PixelFormat;

// In the order top, left, bottom, right: 32 wide and 24 high. A width of 32 fills whole bytes at
// any depth, and the negative origin keeps coordinates and memory offsets apart.
constexpr Rect kBounds = {-5, -7, 19, 25};

// A flag chooses between the whole 16-bit range, for overflow, and -20 to 40, which reaches past
// the map on every side but often hits it.
Point AnyPoint(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return {input.ConsumeIntegral<int16_t>(), input.ConsumeIntegral<int16_t>()};
  return PointAt(input.ConsumeIntegralInRange(-20, 40), input.ConsumeIntegralInRange(-20, 40));
}

void DrawAnyShape(FuzzedDataProvider& input, BlitJob& job) {
  const Point a = AnyPoint(input);
  const Point b = AnyPoint(input);
  const int kind = input.ConsumeIntegralInRange(0, 3);
  // The unclipped rectangle stays in the job beside the clipped one. The points come in any order,
  // so the rectangle may be inverted; the return below ends such a run.
  const Rect rect = job.destinationRect = kind == 0 ? PenRectForLine(a, b, job.penSize) : Rect{a.v, a.h, b.v, b.h};
  job.drawRect = Intersection(rect, kBounds);
  if (job.drawRect.IsEmpty()) return;

  const Point pair = AnyPoint(input);
  const auto frame = input.ConsumeBool() ? std::optional(job.penSize) : std::nullopt;
  if (kind == 0) BlitLineSegment(job, a, b);
  if (kind == 1) RasterizeOvalShape(job, RoundedRect::Oval(rect), frame, Arc::Of(pair.h, pair.v));
  if (kind == 2) {
    // std::clamp needs an upper bound that is not below the lower one. That holds because an empty
    // drawRect has already returned, so width and height are positive here.
    RasterizeOvalShape(job, {rect, std::clamp<int>(pair.h, 0, rect.Width()), std::clamp<int>(pair.v, 0, rect.Height())},
                       frame);
  }
  if (kind == 3) {
    // The points are independent of the rectangle made from a and b, so the polygon may reach far
    // outside it. Spent input may leave no points at all.
    std::vector<Point> points;
    while (input.remaining_bytes() > 0 && points.size() < 40) points.push_back(AnyPoint(input));
    FillPolygon(job, points);
  }
}

void Fuzz(FuzzedDataProvider& input) {
  const PixelFormat format = input.PickValueInArray({kIndexed1, kIndexed2, kIndexed4, kIndexed8, kL565, kRgb, kBgra});
  // The rows have no padding: at one bit per pixel 32 * 1 / 8 = 4 bytes. A write past the last row
  // therefore leaves the allocation at once.
  const int rowBytes = kBounds.Width() * DepthOf(format) / 8;
  std::vector<uint8_t> pixels(rowBytes * kBounds.Height());
  const std::optional<int> mode = PatternModeOfPen(input.ConsumeIntegralInRange(0, 63));
  if (!mode) return;

  BlitJob job = {.destination = DescribePixels(pixels.data(), rowBytes, kBounds, format), .penSize = AnyPoint(input)};
  job.mode = ResolveBlitMode(*mode, input.ConsumeBool(), job.destination.depth);
  // Both sides are at least 1, as a tile without pixels could not be repeated. Widths up to 70
  // include tiles wider than the map's 32 pixels.
  const TileLayout layout = {input.ConsumeIntegralInRange(1, 70), input.ConsumeIntegralInRange(1, 20),
                             job.destination.depth};
  std::vector<uint8_t> tile(layout.Bytes());
  // Declared before the pattern is expanded and the shape drawn, so that it outlives both.
  const ScratchMark mark;
  if (input.ConsumeBool()) {
    std::vector<uint32_t> image(layout.width * layout.height, 0x123456);
    ExpandColorPattern(DescribePixels(image.data(), 4 * layout.width, RectOfSize(layout.width, layout.height), kBgra),
                       input.ConsumeBool() ? kModeDitherFlag : kModeCopy, job.destination, job.device, layout, tile);
    job.pattern = {.tile = tile, .layout = layout};
  } else {
    SetPatternBits(job, input.PickValueInArray({kBlackPattern, kWhitePattern, kGrayPattern}));
  }
  DrawAnyShape(input, job);
}

}  // namespace
}  // namespace hvml::pixels

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  hvml::pixels::Fuzz(input);
  return 0;
}
