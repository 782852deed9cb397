// Filling with a job's pattern in the job's mode: its whole drawRect, or the spans that a rasteriser finds in it.
#pragma once

#include "pixels/mask_rows.h"
#include "pixels/transfer_mode.h"
#include "support/fixed_point.h"

namespace hvml::pixels {

/// 16.16 fixed point with room to spare, since an edge may run far outside the 16-bit plane.
using EdgeX = int64_t;
inline constexpr EdgeX kOnePixel = kFixedOne;
inline constexpr EdgeX kHalfAPixel = kFixedOne / 2;

/// The column that an edge lies in, or the nearest one from `least` to `most`.
constexpr int ColumnOf(EdgeX x, int least = INT16_MIN, int most = INT16_MAX) {
  return static_cast<int>(std::clamp<EdgeX>(x >> math::kFixedBits, least, most));
}

/// The mode in which a pen draws; nothing for a pen mode that draws nothing.
std::optional<int> PatternModeOfPen(int penMode);

/// Gives a job that has its mode a pattern of bits. One that is all clear becomes the solid one, in the inverse mode.
void SetPatternBits(BlitJob& job, const Pattern& bits);

/// Combines runs of a job's destination with its pattern. The job must outlive it.
class PatternPainter : Pinned {
 public:
  enum class Use { kRect, kSpans };

  PatternPainter(const BlitJob& job, Use use);

  /// The run must lie inside the job's drawRect.
  void Paint(int y, int left, int right) const;

  /// Takes up a tile's rows afresh from local row `y`, as after rows that a shape passes over.
  void RestartTileAt(int y) { tileRows_ = TileRows(job_.pattern.layout, y, job_.pattern.tileTop); }

 private:
  const BlitJob& job_;
  /// What the bits of a pattern stand for.
  uint32_t setPixel_;
  uint32_t clearPixel_;
  /// None when the pattern's pixels simply replace the destination's.
  std::optional<TransferModeEngine> mode_;
  mutable TileRows tileRows_;
};

/// Fills the job's drawRect as far as its regions allow. Needs a ScratchMark.
Error BlitFillRect(BlitJob& job);

/// Draws a job span by span. Needs a ScratchMark.
class SpanFiller : Pinned {
 public:
  explicit SpanFiller(BlitJob& job);

  /// After a failure nothing is drawn.
  Error Outcome() const { return outcome_; }

  /// Fills from the column of `left` up to that of `right`, as far as the job allows, in a row of its drawRect.
  void FillSpan(int y, EdgeX left, EdgeX right);

  /// For a shape that starts drawing below the job's top row, or jumps over rows.
  void RestartTileAt(int y) { painter_.RestartTileAt(y); }

 private:
  BlitJob& job_;
  Result<MaskRowEngine> mask_;
  Error outcome_;
  PatternPainter painter_;
};

}  // namespace hvml::pixels
