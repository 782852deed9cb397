#include "pixels/transfer.h"

#include "pixels/scaled_copy.h"
#include "pixels/scratch_stack.h"
#include "pixels/selector_chain.h"
#include "pixels/translation.h"
#include "pixels/unscaled_copy.h"
#include "support/geometry.h"
#include "support/pixel_format.h"
#include "support/rect_mapping.h"

namespace hvml::pixels {
namespace {

bool SameSize(const Rect& a, const Rect& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

/// A sliver of an enlarged image still comes from one source pixel.
void KeepOnePixel(int16_t& start, int16_t& end, int limit) {
  if (start != end) return;
  if (end < limit) {
    ++end;
  } else {
    --start;
  }
}

/// Replaces a mask that is deep, or of another size, by a bit map of the area that is drawn.
// The copy that reduces a mask draws without one, so the recursion ends a level down.
Error ReduceMask(BlitJob& job) {  // NOLINT(misc-no-recursion)
  const bool isUsable = job.mask->depth == 1 && !job.mask->isHostDrawn;
  if (isUsable && SameSize(job.requestedMaskRect, job.requestedDestinationRect)) return Error::kNone;

  const int rowBytes = static_cast<int>(PaddedRowBytes(job.drawRect.Width(), 1));
  const std::span<uint8_t> bits = TRY(ScratchAlloc<uint8_t>(rowBytes * job.drawRect.Height()));
  const BlitBitsDescription reduced = DescribeBitMap(bits.data(), rowBytes, job.drawRect);
  TRY(CopyIntoBitMap(*job.mask, job.requestedMaskRect, reduced, job.requestedDestinationRect));
  job.mask = reduced;
  job.requestedMaskRect = job.requestedDestinationRect;
  return Error::kNone;
}

bool NeedsTranslation(const BlitJob& job) {
  const BlitBitsDescription& source = job.source;
  if (!source.IsIndexed()) return false;
  if (source.depth != job.destination.depth) return true;
  if (job.device.hasSearchRoutines) return source.depth > 1;
  if (source.colorTable.seed != job.destination.colorTable.seed) return true;
  if (source.depth == 1) return job.colorize && !source.IsStandardOneBit();

  const int mode = WithoutDither(job.mode);
  if (source.colorTable.entries.empty() || job.destination.colorTable.entries.empty()) return true;
  return mode == kModeNotCopy || (mode == kModeCopy && job.colorize);
}

void DecideColoring(BlitJob& job) {
  job.needsTranslation = NeedsTranslation(job);
  if (job.source.depth > 1) return;

  const bool copies = (WithoutDither(job.mode) & ~kModeInvertedFlag) == kModeCopy;
  job.oneBitSourceBoolean = job.destination.depth > 1 && !copies && !(job.mode & kModeArithmeticFlag);
  // Search routines may have made any pixels of the fore and back colours.
  if (job.oneBitSourceBoolean || (job.destination.depth == 1 && job.device.hasSearchRoutines)) job.colorize = true;
}

/// Unless pixels are merged, there is nothing to dither where the destination can show every colour of the source.
bool DitheringIsPointless(const BlitJob& job) {
  if (job.requestedSourceRect.Width() > job.requestedDestinationRect.Width()) return false;
  if (job.requestedSourceRect.Height() > job.requestedDestinationRect.Height()) return false;
  if (job.destination.depth == 32) return true;
  if (job.source.depth == 1 && job.destination.IsStandardOneBit()) return true;
  return job.source.IsIndexed() && !job.needsTranslation;
}

Error DrawUnscaled(BlitJob& job) {
  job.sourceRect = Offset(job.drawRect, job.sourceRect.left - job.destinationRect.left,
                          job.sourceRect.top - job.destinationRect.top);
  job.destinationRect = job.drawRect;

  if (job.needsTranslation) SetUpColorizeForBlit(job);
  const bool isSearched = !job.source.IsIndexed() && job.device.hasSearchRoutines;
  const bool converts = job.needsTranslation || isSearched || job.source.depth != job.destination.depth;
  return converts ? BlitCopyConvert(job) : BlitCopySameDepth(job);
}

}  // namespace

bool ClipTransferToMaps(BlitJob& job) {
  const Rect& from = job.requestedSourceRect;
  const Rect& to = job.requestedDestinationRect;
  job.destinationRect = Intersection(to, job.destination.bounds);
  if (from.IsEmpty() || job.destinationRect.IsEmpty()) return false;

  Rect wanted = from;
  if (job.destinationRect != to) {
    wanted = MappedRect(job.destinationRect, to, from);
    KeepOnePixel(wanted.left, wanted.right, from.right);
    KeepOnePixel(wanted.top, wanted.bottom, from.bottom);
  }

  job.sourceRect = Intersection(wanted, job.source.bounds);
  if (job.sourceRect.IsEmpty()) return false;
  if (job.sourceRect != wanted) {
    job.destinationRect = Intersection(MappedRect(job.sourceRect, from, to), job.destinationRect);
  }
  job.drawRect = job.destinationRect;
  return !job.drawRect.IsEmpty();
}

Error DrawTransfer(BlitJob& job) {  // NOLINT(misc-no-recursion): see ReduceMask.
  const ScratchMark mark;
  if (job.mask) TRY(ReduceMask(job));
  DecideColoring(job);
  if (DitheringIsPointless(job)) job.mode = WithoutDither(job.mode);

  // Cutting a scaled copy can leave rects of one size, whose pixels the scale still chooses.
  const bool scales = !SameSize(job.requestedSourceRect, job.requestedDestinationRect) || (job.mode & kModeDitherFlag);
  const Error outcome = scales ? BlitScaledCopy(job) : DrawUnscaled(job);
  RunBlitCompletionRoutine(job);
  return outcome;
}

// NOLINTNEXTLINE(misc-no-recursion): see ReduceMask.
Error CopyIntoBitMap(const BlitBitsDescription& source, const Rect& sourceRect, const BlitBitsDescription& bitMap,
                     const Rect& destinationRect) {
  BlitJob job = {
      .destination = bitMap,
      .forePixel = 1,
      .source = source,
      .requestedSourceRect = sourceRect,
      .requestedDestinationRect = destinationRect,
  };
  // No device takes part, so the colours themselves count, whatever palette entries they stand for.
  if (source.colorTable.flags & kPaletteColorTable) job.source.colorTable.flags = kDeviceColorTable;
  return ClipTransferToMaps(job) ? DrawTransfer(job) : Error::kNone;
}

}  // namespace hvml::pixels
