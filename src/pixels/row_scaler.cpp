/*
 * Builds a scaled row in steps: ReadSourceRow fetches and converts it, the other rows of its group
 * are merged in when the height shrinks, and the result is stretched or shrunk sideways into
 * scaledRow_. Build works out the column groups once for all rows, while each NextRow call
 * advances rowStepper_, so rows come strictly from the top down.
 */
#include "pixels/row_scaler.h"

#include "pixels/scratch_stack.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

SourceGroup RowsOf(const Rect& rect) { return {rect.top, rect.Height()}; }
SourceGroup ColumnsOf(const Rect& rect) { return {rect.left, rect.Width()}; }

// The scale comes from the requested rects, not the clipped ones, so a cut transfer picks the same
// pixels as a whole one. The third value counts destination pixels cut off in front: a request
// starting at 10 but drawn from 14 skips 4.
AxisStepper StepperFor(const BlitJob& job, SourceGroup axisOf(const Rect&)) {
  const SourceGroup destination = axisOf(job.requestedDestinationRect);
  const Rect readable = Intersection(job.requestedSourceRect, job.source.bounds);
  return {axisOf(job.requestedSourceRect), destination.count, axisOf(job.drawRect).first - destination.first,
          axisOf(readable)};
}

}  // namespace

void RowScaler::ColorSum::Add(uint32_t color) {
  red += RedOf(color);
  green += GreenOf(color);
  blue += BlueOf(color);
}

// Rounds to the nearest, halves upwards: channel values 10 and 13 give (23 + 1) / 2 = 12.
uint32_t RowScaler::ColorSum::Average(uint32_t count) const {
  // Halving is by far the commonest case, and needs no division.
  const auto average = [count](uint32_t sum) { return count == 2 ? (sum + 1) / 2 : (sum + count / 2) / count; };
  return Argb(0, average(red), average(green), average(blue));
}

RowScaler::RowScaler(const BlitJob& job, const Stages& stages)
    : source_(&job.source),
      stages_(stages),
      rowStepper_(StepperFor(job, RowsOf)),
      shrinksColumns_(job.requestedSourceRect.Width() > job.requestedDestinationRect.Width()) {}

Result<RowScaler> RowScaler::Build(const BlitJob& job, const Stages& stages) {
  RowScaler scaler(job, stages);
  const int width = job.drawRect.Width();
  const std::span<SourceGroup> columns = TRY(ScratchAlloc<SourceGroup>(width));
  AxisStepper stepper = StepperFor(job, ColumnsOf);
  for (SourceGroup& group : columns) group = stepper.Next();
  // Needs a drawRect at least one pixel wide. The groups are rebased because sourceRow_ starts at
  // firstColumn_: firsts of 7, 7 and 8 become 0, 0 and 1.
  scaler.firstColumn_ = columns.front().first;
  for (SourceGroup& group : columns) group.first -= scaler.firstColumn_;

  const int sourceWidth = columns.back().End();
  scaler.scaledRow_ = scaler.sourceRow_ = TRY(ScratchAlloc<uint32_t>(sourceWidth));
  // A clipped row can be as long as its source part and still be scaled, hence the second test.
  // When both fail, scaledRow_ and sourceRow_ share one buffer and StretchRow has no groups to
  // walk.
  if (sourceWidth != width || job.requestedSourceRect.Width() != job.requestedDestinationRect.Width()) {
    scaler.columns_ = columns;
    scaler.scaledRow_ = TRY(ScratchAlloc<uint32_t>(width));
  }
  if (job.requestedSourceRect.Height() > job.requestedDestinationRect.Height()) {
    scaler.furtherRow_ = TRY(ScratchAlloc<uint32_t>(sourceWidth));
    if (stages.inColor) scaler.sums_ = TRY(ScratchAlloc<ColorSum>(sourceWidth));
  }
  return scaler;
}

PixelView RowScaler::NextRow() {
  const SourceGroup rows = rowStepper_.Next();
  // Rows of an enlarged copy often share a group, and the finished row is handed out again. The
  // initial lastRows_ has a count of zero, so it matches no group that holds a row.
  if (rows == std::exchange(lastRows_, rows)) return scaledRow_;

  if (rows.count == 1) {
    ReadSourceRow(rows.first, sourceRow_);
  } else if (stages_.inColor) {
    AverageSourceRows(rows);
  } else {
    KeepLargestOfSourceRows(rows);
  }

  // Convert whichever of the two rows is the shorter.
  if (shrinksColumns_) {
    ShrinkRow();
    stages_.afterMerging(scaledRow_);
  } else {
    stages_.afterMerging(sourceRow_);
    StretchRow();
  }
  return scaledRow_;
}

void RowScaler::ReadSourceRow(int y, PixelSpan pixels) const {
  source_->Read(firstColumn_, y, pixels);
  stages_.beforeMerging(pixels);
}

void RowScaler::AverageSourceRows(SourceGroup rows) {
  std::ranges::fill(sums_, ColorSum{});
  for (int y = rows.first; y < rows.End(); ++y) {
    ReadSourceRow(y, furtherRow_);
    for (size_t x = 0; x < sums_.size(); ++x) sums_[x].Add(furtherRow_[x]);
  }
  for (size_t x = 0; x < sums_.size(); ++x) sourceRow_[x] = sums_[x].Average(rows.count);
}

void RowScaler::KeepLargestOfSourceRows(SourceGroup rows) {
  ReadSourceRow(rows.first, sourceRow_);
  for (int y = rows.first + 1; y < rows.End(); ++y) {
    ReadSourceRow(y, furtherRow_);
    for (size_t x = 0; x < sourceRow_.size(); ++x) sourceRow_[x] = std::max(sourceRow_[x], furtherRow_[x]);
  }
}

// Takes one pixel per group, which is enough where nothing shrinks: groups starting at 0, 0, 1 and
// 1 turn pixels 5 7 into 5 5 7 7.
void RowScaler::StretchRow() {
  uint32_t* next = scaledRow_.data();
  for (const SourceGroup group : columns_) *next++ = sourceRow_[group.first];
}

void RowScaler::ShrinkRow() {
  uint32_t* next = scaledRow_.data();
  for (const SourceGroup group : columns_) {
    const PixelView merged = sourceRow_.subspan(group.first, group.count);
    if (stages_.inColor && group.count > 1) {
      ColorSum sum = {};
      for (const uint32_t color : merged) sum.Add(color);
      *next++ = sum.Average(group.count);
    } else {
      *next++ = std::ranges::max(merged);
    }
  }
}

}  // namespace hvml::pixels
