// One drawing operation, described completely. The imaging layer fills it in on its stack; the engine draws it.
#pragma once

#include <algorithm>
#include <array>

#include "hvml/transfer_modes.h"
#include "imaging/regions/region_view.h"
#include "pixels/device_colors.h"
#include "pixels/pattern.h"

namespace hvml::pixels {

/// The visible region, the clip region and the caller's own. Only their scan lines count, so a default one cuts
/// nothing.
using ClipRegions = std::array<imaging::RegionView, 3>;

/// Marks an inverting mode that is drawn as a highlight.
inline constexpr int kModeHighlightedXor = 128 | kModeArithmeticFlag | kModeXor;

struct BlitJob;

/// Draws all the rows of a job.
using RowRoutine = Error (*)(BlitJob& job);
/// Is called again and again until it answers true.
using CompletionRoutine = bool (*)(void* argument);

struct BlitJob {
  // What every job has.

  BlitBitsDescription destination;
  /// All that may change. It lies inside the destination's bounds, and inside the bounds of every region.
  Rect drawRect = {};
  ClipRegions regions;
  DeviceColors device;

  int mode = kModeCopy;
  /// The fore or back colour that the mode uses is not plain black or white.
  bool colorize = false;
  RgbColor foreColor = kBlackRgb;
  RgbColor backColor = kWhiteRgb;
  uint32_t forePixel = 0;
  uint32_t backPixel = 0;
  /// Of the arithmetic modes.
  RgbColor opColor = kBlackRgb;
  uint32_t hilitePixel = 0;

  // What a transfer adds.

  BlitBitsDescription source;
  /// As the caller gave them. They fix the scale, and which source pixels go where.
  Rect requestedSourceRect = {};
  Rect requestedDestinationRect = {};
  /// Cut to what both maps hold. Of a fill, destinationRect is the bounds of the whole shape.
  Rect sourceRect = {};
  Rect destinationRect = {};
  /// Black lets the source through. The row routines only ever see a bit map at the destination's scale.
  std::optional<BlitBitsDescription> mask;
  Rect requestedMaskRect = {};

  /// Source pixels are indices that stand for other pixels in the destination: those of `translationTable`.
  bool needsTranslation = false;
  /// A one-bit source paints or inverts a deeper destination.
  bool oneBitSourceBoolean = false;
  PixelTable translationTable = {};

  // What a fill, a line or another shape adds.

  BlitPattern pattern;
  Point penSize = {};
  /// A line runs downwards.
  Point lineStart = {};
  Point lineEnd = {};
  /// The visible run that the row routine of a span fill is to draw now.
  struct {
    int y;
    int left;
    int right;
  } span = {};

  // What the selector that takes the job leaves.

  RowRoutine rowRoutine = nullptr;
  CompletionRoutine completion = nullptr;
  void* completionArgument = nullptr;

  bool HasRegions() const { return !std::ranges::all_of(regions, &imaging::RegionView::IsRect); }
  bool IsMasked() const { return mask || HasRegions(); }
};

}  // namespace hvml::pixels
