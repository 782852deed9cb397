// Clipping that is finer than a rectangle: turns regions and a mask bit map into the visible runs of each row.
#pragma once

#include "imaging/regions/row_walker.h"
#include "pixels/blit_job.h"
#include "support/result.h"

namespace hvml::pixels {

/// The pixels with left <= x < right.
struct PixelRun {
  int16_t left;
  int16_t right;

  int Length() const { return right - left; }
};

/// From left to right, never empty and never touching.
using RunList = std::span<const PixelRun>;

/// A bit map in memory, of which pixel (x + dh, y + dv) lets destination pixel (x, y) through. Outside it nothing is.
struct MaskBits {
  const BlitBitsDescription* bits = nullptr;
  int dh = 0;
  int dv = 0;
};

/// Its buffers are scratch memory, so it must not outlive the innermost ScratchMark.
class MaskRowEngine {
 public:
  static Result<MaskRowEngine> Build(const Rect& area, const ClipRegions& regions, MaskBits mask = {});

  /// The visible runs of a row of the area, until the next call. Rows may be asked for in any order, but neighbours are
  /// cheapest, and a row like the last costs nothing.
  RunList RunsOf(int y) {
    if (y < validTop_ || y >= validBottom_) Produce(y);
    return runs_.first(runCount_);
  }

 private:
  void Produce(int y);
  void AndMaskBits(int y);
  void BuildRunList();
  int FindColumn(int from, bool visible) const;

  Rect area_ = {};
  MaskBits mask_;
  std::array<imaging::RegionRowWalker, std::tuple_size_v<ClipRegions>> walkers_;
  size_t walkerCount_ = 0;
  std::span<uint32_t> row_;
  std::span<PixelRun> runs_;
  size_t runCount_ = 0;
  int validTop_ = 0;
  int validBottom_ = 0;
};

/// Cuts a job's drawRect to at most three regions, and keeps the ones that no rectangle can stand for.
/// False when nothing is left.
bool ClipToRegions(BlitJob& job, std::span<const imaging::RegionView> regions);

/// The engine for a job's drawRect, regions and mask. A job that has neither gets one run for each row.
Result<MaskRowEngine> BuildMaskRowEngine(const BlitJob& job);

}  // namespace hvml::pixels
