#include "pixels/lines.h"

#include "pixels/selector_chain.h"
#include "support/checked.h"
#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

/// What a line of a solid pattern does to its pixels in a boolean mode.
enum class Ink { kFore, kBack, kInvert, kNone };

/// Nothing for a line that needs its pattern, its regions or arithmetic.
std::optional<Ink> SolidInkOf(const BlitJob& job) {
  if (!job.pattern.IsSolid() || job.HasRegions() || (job.mode & kModeArithmeticFlag)) return std::nullopt;
  switch (job.mode) {
    case kModePatternCopy:
    case kModePatternOr: return Ink::kFore;
    case kModePatternXor: return Ink::kInvert;
    case kModePatternBic:
    case kModeNotPatternCopy: return Ink::kBack;
    default: return Ink::kNone;
  }
}

/// Draws the runs of a solid line, without looking at a pattern or a mask.
class SolidPen {
 public:
  /// Inverting turns over these bits of a pixel.
  SolidPen(const BlitJob& job, uint32_t invertedBits)
      : job_(job), ink_(*SolidInkOf(job)), invertedBits_(invertedBits) {}

  void FillSpan(int y, EdgeX left, EdgeX right) const {
    const Rect& area = job_.drawRect;
    const int first = ColumnOf(left, area.left, area.right);
    const int end = ColumnOf(right, area.left, area.right);
    if (first >= end) return;
    if (ink_ == Ink::kInvert) return Invert(y, first, end);
    job_.destination.Fill(first, y, end - first, ink_ == Ink::kFore ? job_.forePixel : job_.backPixel);
  }

 private:
  void Invert(int y, int left, int right) const {
    uint32_t buffer[kChunkPixels];
    for (int x = left; x < right; x += kChunkPixels) {
      const PixelSpan pixels(buffer, std::min(right - x, kChunkPixels));
      job_.destination.Read(x, y, pixels);
      for (uint32_t& pixel : pixels) pixel ^= invertedBits_;
      job_.destination.Write(x, y, pixels);
    }
  }

  const BlitJob& job_;
  Ink ink_;
  uint32_t invertedBits_;
};

uint32_t AllBitsOf(const BlitBitsDescription& bits) { return ~uint32_t{0} >> (32 - bits.depth); }

/// Unlike a swept line, a plotted one leaves the alpha of a pixel alone.
SolidPen ThinPen(const BlitJob& job) { return {job, AllBitsOf(job.destination) & kRgbBits}; }

EdgeX EdgeStepPerRow(Point top, Point bottom) { return (bottom.h - top.h) * kOnePixel / (bottom.v - top.v); }

/// Where the line is when it leaves its first row.
EdgeX FirstCrossing(Point top, EdgeX step) { return top.h * kOnePixel + kHalfAPixel + (step >> 1); }

Error DrawThinStraightLine(BlitJob& job) {
  const SolidPen pen = ThinPen(job);
  const Rect& area = job.drawRect;
  for (int y = area.top; y < area.bottom; ++y) pen.FillSpan(y, area.left * kOnePixel, area.right * kOnePixel);
  return Error::kNone;
}

/// Each row takes up where the one above left off.
Error PlotShallowLine(BlitJob& job) {
  const SolidPen pen = ThinPen(job);
  const Rect& area = job.drawRect;
  const EdgeX step = EdgeStepPerRow(job.lineStart, job.lineEnd);
  EdgeX from = (step > 0 ? area.left : area.right) * kOnePixel;
  EdgeX to = FirstCrossing(job.lineStart, step) + (step > 0 ? 0 : kOnePixel);
  for (int y = area.top; y < area.bottom; ++y, to += step) {
    pen.FillSpan(y, std::min(from, to), std::max(from, to));
    from = to;
  }
  return Error::kNone;
}

/// A pixel to a row.
Error PlotSteepLine(BlitJob& job) {
  const SolidPen pen = ThinPen(job);
  const EdgeX step = EdgeStepPerRow(job.lineStart, job.lineEnd);
  EdgeX x = job.lineStart.h * kOnePixel;
  EdgeX error = step >= 0 ? (step >> 1) - kHalfAPixel : -(step >> 1) - kHalfAPixel - 1;
  for (int y = job.drawRect.top; y < job.drawRect.bottom; ++y) {
    pen.FillSpan(y, x, x + kOnePixel);
    error += std::abs(step);
    if (error < 0) continue;
    error -= kOnePixel;
    x += step >= 0 ? kOnePixel : -kOnePixel;
  }
  return Error::kNone;
}

/// Walks the band between the two sides of the pen's path. The drawRect squares off its ends.
template <typename Filler>
void SweepPen(const BlitJob& job, Filler& filler) {
  auto [left, step] = SlopedEdge::Between(job.lineStart, job.lineEnd);
  EdgeX right = FirstCrossing(job.lineStart, step) + job.penSize.h * kOnePixel;
  if (step >= kOnePixel) right -= kOnePixel;
  if (step < 0 && step >= -kOnePixel) right += step;
  // The trailing side is drawn by the bottom of the pen, which passes each row that much earlier.
  (step < 0 ? right : left) -= step * job.penSize.v;

  for (int y = job.drawRect.top; y < job.drawRect.bottom; ++y) {
    const EdgeX moved = (y - job.lineStart.v) * step;
    filler.FillSpan(y, left + moved, right + moved);
  }
}

Error SweepSolidPen(BlitJob& job) {
  const SolidPen pen(job, AllBitsOf(job.destination));
  SweepPen(job, pen);
  return Error::kNone;
}

Error SweepPatternPen(BlitJob& job) {
  SpanFiller filler(job);
  SweepPen(job, filler);
  return filler.Outcome();
}

RowRoutine SelectLineLoop(BlitJob& job) {
  const bool isSolid = SolidInkOf(job).has_value();
  const bool isThin = isSolid && job.penSize == kThinPen;
  if (job.lineStart.v == job.lineEnd.v || job.lineStart.h == job.lineEnd.h) {
    return isThin ? DrawThinStraightLine : BlitFillRect;
  }

  // The plotters start at the line's first point and know no sides.
  const Rect& whole = job.destinationRect;
  const bool isUncut = job.drawRect.TopLeft() == whole.TopLeft() && job.drawRect.right == whole.right;
  if (!isThin || !isUncut) return isSolid ? SweepSolidPen : SweepPatternPen;
  return std::abs(EdgeStepPerRow(job.lineStart, job.lineEnd)) > kOnePixel ? PlotShallowLine : PlotSteepLine;
}

}  // namespace

SlopedEdge SlopedEdge::Between(Point top, Point bottom) {
  const EdgeX step = EdgeStepPerRow(top, bottom);
  EdgeX x = FirstCrossing(top, step);
  if (step < -kOnePixel) x += kOnePixel;
  if (step >= 0 && step < kOnePixel) x += step;
  return {x, step};
}

Rect PenRectForLine(Point from, Point to, Point penSize) {
  return {std::min(from.v, to.v), std::min(from.h, to.h), Saturate<int16_t>(std::max(from.v, to.v) + penSize.v),
          Saturate<int16_t>(std::max(from.h, to.h) + penSize.h)};
}

Error BlitLineSegment(BlitJob& job, Point from, Point to) {
  if (SolidInkOf(job) == Ink::kNone) return Error::kNone;
  if (to.v < from.v) std::swap(from, to);
  job.lineStart = from;
  job.lineEnd = to;
  RunBlitSelectorChain(job, BlitClass::kLine, SelectLineLoop);
  return job.rowRoutine(job);
}

}  // namespace hvml::pixels
