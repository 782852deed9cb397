// The transfer-mode engine: settles once for each job how a source pixel and a destination pixel combine.
#pragma once

#include "pixels/blit_job.h"
#include "pixels/pixel_conversion.h"
#include "pixels/pixel_operators.h"
#include "support/scope.h"

namespace hvml::pixels {

/// Row loops hold at most this many pixels on the stack at a time.
inline constexpr int kChunkPixels = 256;

/// The bits of a canonical pixel that carry its colour.
uint32_t PixelMaskOf(int depth);

/// The mode that is really drawn: inverting may be highlighting, and one-bit pixels know no arithmetic.
int ResolveBlitMode(int mode, bool highlighting, int destinationDepth);

/// Whether the fore or back colour tints the source in this mode.
bool NeedsColorizing(int mode, RgbColor fore, RgbColor back);

/// What the choice of an operator must know about the pixels that it will be given.
struct SourceTraits {
  /// That of the source before any conversion; the destination's for a pattern.
  int depth;
  /// Every pixel is black or white in the destination's terms.
  bool isOneBit = false;
  /// There is no source map, so that an indexed destination combines a colour pattern's colours, not its indices.
  bool isPatternSource = false;
  /// The pattern is all black.
  bool isSolidPattern = false;
};

/// The traits of a transfer's source map.
SourceTraits ClassifyBlit(const BlitJob& job);

/// Draws runs of source pixels into a job's destination in the job's mode. The job must outlive it.
class TransferModeEngine : Pinned {
 public:
  TransferModeEngine(const BlitJob& job, const SourceTraits& source);

  /// The destination's old pixels do not matter.
  bool IsPlainCopy() const { return operator_ == nullptr; }

  /// The destination is indexed and the mode works on colours, so that Draw takes colours, not destination pixels:
  /// 5-5-5 for a 16-bit source, otherwise 0xRRGGBB.
  bool WorksThroughRgb() const { return static_cast<bool>(toColor_); }

  /// Turns destination pixels into what Draw takes.
  PixelConversion ToOperand() const { return toColor_; }

  /// When it works through RGB, its results become pixels by the inverse table, or else by this.
  void MatchResultsWith(PixelConversion conversion);

  /// The run must lie inside the destination.
  void Draw(int x, int y, PixelView source) const;

 private:
  void SelectBooleanPixelOp(const SourceTraits& source);
  void SelectArithmeticPixelOp(const SourceTraits& source);
  void WorkThroughRgb(RgbForm form);
  uint32_t OperandOf(uint32_t pixel) const;

  const BlitJob& job_;
  RowOperator operator_ = nullptr;
  Operands operands_ = {};
  RgbForm form_ = RgbForm::k888;
  PixelConversion toColor_;
  PixelConversion toPixel_;
  PixelTable rgbTable_;
};

/// From the pixels of a job's indexed source to what its mode works on.
ConversionChain IndexedSourceConversions(const BlitJob& job, const TransferModeEngine& mode);

}  // namespace hvml::pixels
