// A row of bits is an array of words, the leftmost pixel in the most significant bit of the first.
#include "pixels/mask_rows.h"

#include <bit>
#include <climits>

#include "pixels/scratch_stack.h"
#include "support/bit_rows.h"
#include "support/byte_order.h"
#include "support/geometry.h"

namespace hvml::pixels {
namespace {

constexpr uint32_t kAllBits = ~uint32_t{0};

}  // namespace

Result<MaskRowEngine> MaskRowEngine::Build(const Rect& area, const ClipRegions& regions, MaskBits mask) {
  MaskRowEngine engine;
  engine.area_ = area;
  engine.mask_ = mask;

  const size_t words = (area.Width() + kBitWordPixels - 1) / kBitWordPixels;
  for (const imaging::RegionView& region : regions) {
    // Rectangular regions are not tested again, so the area must already lie inside them, as
    // ClipToRegions sees to.
    if (region.IsRect()) continue;
    const ByteSpan row = TRY(ScratchAlloc<uint8_t>(imaging::RegionRowWalker::MaskBytes(area.right, area.left)));
    engine.walkers_[engine.walkerCount_++] = {region, row, area.left, area.right, area.left};
  }

  // With nothing finer than the area, one run serves all its rows, and this validity range keeps
  // RunsOf from calling Produce, which has no row buffer here.
  if (engine.walkerCount_ == 0 && !mask.bits) {
    engine.runs_ = TRY(ScratchAlloc<PixelRun>(1));
    engine.runs_[engine.runCount_++] = {area.left, area.right};
    engine.validTop_ = INT_MIN;
    engine.validBottom_ = INT_MAX;
  } else {
    engine.row_ = TRY(ScratchAlloc<uint32_t>(words));
    // Runs never touch, so at worst every other pixel is visible: a width of 5 can hold 3 runs.
    engine.runs_ = TRY(ScratchAlloc<PixelRun>((area.Width() + 1) / 2));
  }
  return engine;
}

void MaskRowEngine::Produce(int y) {
  std::fill(row_.begin(), row_.end(), kAllBits);
  // A mask may differ in each row, so its result holds for y alone. Without one, the range shrinks
  // to the rows over which no walker changes: 10 to 20 and 15 to 30 leave 15 to 20.
  validTop_ = mask_.bits ? y : INT_MIN;
  validBottom_ = mask_.bits ? y + 1 : INT_MAX;

  for (imaging::RegionRowWalker& walker : std::span(walkers_).first(walkerCount_)) {
    walker.Seek(y);
    for (size_t word = 0; word < row_.size(); ++word) row_[word] &= LoadBig<uint32_t>(&walker.Mask()[4 * word]);
    validTop_ = std::max(validTop_, walker.SameFrom());
    validBottom_ = std::min(validBottom_, walker.SameUntil());
  }
  if (mask_.bits) AndMaskBits(y + mask_.dv);
  BuildRunList();
}

void MaskRowEngine::AndMaskBits(int y) {
  const BlitBitsDescription& bits = *mask_.bits;
  if (y < bits.bounds.top || y >= bits.bounds.bottom) return std::fill(row_.begin(), row_.end(), 0);

  const uint8_t* row = bits.Row(y);
  const int width = bits.bounds.Width();
  int column = bits.Column(area_.left + mask_.dh);
  for (uint32_t& word : row_) {
    word &= LoadBitWord(row, width, column);
    column += kBitWordPixels;
  }
}

// Columns count from the area's left edge: with that at 10, visible columns 2 to 5 become the run
// {12, 16}.
void MaskRowEngine::BuildRunList() {
  runCount_ = 0;
  for (int first = FindColumn(0, true); first < area_.Width();) {
    const int end = FindColumn(first, false);
    runs_[runCount_++] = {static_cast<int16_t>(area_.left + first), static_cast<int16_t>(area_.left + end)};
    first = FindColumn(end, true);
  }
}

/// The first column from `from` on that is visible, or that is not; the width when there is none.
int MaskRowEngine::FindColumn(int from, bool visible) const {
  // Flipping the bits turns the search for a hidden column into one for a set bit.
  const uint32_t flip = visible ? 0 : kAllBits;
  for (int word = from / kBitWordPixels; word < std::ssize(row_); ++word) {
    const uint32_t found = (row_[word] ^ flip) & BitsFrom(from - word * kBitWordPixels);
    // Bits past the area's width may be set in the last word, so the result is capped.
    if (found) return std::min(word * kBitWordPixels + std::countl_zero(found), area_.Width());
  }
  return area_.Width();
}

bool ClipToRegions(BlitJob& job, std::span<const imaging::RegionView> regions) {
  for (const imaging::RegionView& region : regions) job.drawRect = Intersection(job.drawRect, region.bounds);
  if (job.drawRect.IsEmpty()) return false;

  // Classified only after the cut above, so a drawRect that now lies wholly inside the regions
  // needs none of them, and job.regions stays empty.
  const imaging::Coverage coverage = imaging::ClassifyRectInRegions(regions, job.drawRect);
  job.regions = {};
  if (coverage == imaging::Coverage::kPartial) std::ranges::copy(regions, job.regions.begin());
  return coverage != imaging::Coverage::kNothing;
}

// Offsets come from the requested rectangles, since clipping moves drawRect but not the mask: mask
// left 5 and destination left 100 give dh -95, so pixel 103 reads mask pixel 8. The engine points
// into the job's mask, so the job must outlive it.
Result<MaskRowEngine> BuildMaskRowEngine(const BlitJob& job) {
  if (!job.mask) return MaskRowEngine::Build(job.drawRect, job.regions);
  const int dh = job.requestedMaskRect.left - job.requestedDestinationRect.left;
  const int dv = job.requestedMaskRect.top - job.requestedDestinationRect.top;
  return MaskRowEngine::Build(job.drawRect, job.regions, {&*job.mask, dh, dv});
}

}  // namespace hvml::pixels
