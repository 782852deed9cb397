// Each row passes three stages: the scaler makes it, the ditherer may turn its colours into pixels, and the transfer
// mode draws it.
#include "pixels/scaled_copy.h"

#include "pixels/ditherer.h"
#include "pixels/row_scaler.h"
#include "pixels/transfer_mode.h"
#include "pixels/translation.h"

namespace hvml::pixels {
namespace {

/// From source pixels to 0xRRGGBB. Search routines snap a direct pixel to the device before it is merged with others.
ConversionChain SourceToColors(const BlitJob& job, const PixelTable& destinationColors) {
  if (job.source.IsIndexed()) return {PixelConversion::Lookup(job.translationTable)};
  const PixelConversion widen = PixelConversion::BetweenDirect(job.source.depth, 32);
  if (!job.device.hasSearchRoutines) return {widen};
  return {widen, PixelConversion::ThroughSearchRoutines(RgbForm::k888, job.device),
          job.destination.IsIndexed() ? PixelConversion::Lookup(destinationColors)
                                      : PixelConversion::BetweenDirect(job.destination.depth, 32)};
}

/// From 0xRRGGBB to the nearest destination pixel.
PixelConversion ColorsToDestination(const BlitJob& job) {
  return job.destination.IsIndexed() ? NearestIndexConversion(RgbForm::k888, job.destination, job.device)
                                     : PixelConversion::BetweenDirect(32, job.destination.depth);
}

SourceTraits ClassifyScaledBlit(const BlitJob& job, bool inColor) {
  return {.depth = inColor ? 32 : job.source.depth,
          .isOneBit = job.destination.depth == 1 && ClassifyBlit(job).isOneBit};
}

/// `finish` turns a row of the scaler into what the mode works on.
template <typename Finish>
Error DrawRows(const BlitJob& job, const RowScaler::Stages& stages, const TransferModeEngine& mode, Finish finish) {
  RowScaler scaler = TRY(RowScaler::Build(job, stages));
  MaskRowEngine mask = TRY(BuildMaskRowEngine(job));
  for (int y = job.drawRect.top; y < job.drawRect.bottom; ++y) {
    const RunList runs = mask.RunsOf(y);
    const PixelView row = finish(scaler.NextRow(), runs);
    for (const PixelRun run : runs) mode.Draw(run.left, y, row.subspan(run.left - job.drawRect.left, run.Length()));
  }
  return Error::kNone;
}

PixelTable ColorsOfDestination(const BlitJob& job) {
  return job.destination.IsIndexed() ? BuildTranslationTable(job.destination, RgbForm::k888) : PixelTable{};
}

Error DrawDithered(BlitJob& job) {
  if (job.source.IsIndexed()) SetUpColorsForDithering(job);
  const TransferModeEngine mode(job, ClassifyScaledBlit(job, true));
  const PixelTable destinationColors = ColorsOfDestination(job);
  Ditherer ditherer = TRY(Ditherer::Build(job, destinationColors, mode.IsPlainCopy()));

  const RowScaler::Stages stages = {.inColor = true, .beforeMerging = SourceToColors(job, destinationColors)};
  return DrawRows(job, stages, mode, [&](PixelView colors, RunList runs) {
    const PixelSpan pixels = ditherer.DitherRow(colors, runs);
    mode.ToOperand()(pixels);
    return pixels;
  });
}

Error DrawUndithered(BlitJob& job) {
  // A 32-bit destination has nothing to dither, but asking for it still averages an indexed source's colours.
  const bool inColor = !job.source.IsIndexed() || (job.mode & kModeDitherFlag);
  if (job.needsTranslation) SetUpColorizeForBlit(job);
  TransferModeEngine mode(job, ClassifyScaledBlit(job, inColor));
  mode.MatchResultsWith(ColorsToDestination(job));
  const PixelTable destinationColors = ColorsOfDestination(job);

  RowScaler::Stages stages = {.inColor = inColor};
  if (inColor) {
    stages.beforeMerging = SourceToColors(job, destinationColors);
    if (!mode.WorksThroughRgb()) stages.afterMerging = {ColorsToDestination(job)};
  } else {
    stages.afterMerging = IndexedSourceConversions(job, mode);
  }
  return DrawRows(job, stages, mode, [](PixelView row, RunList) { return row; });
}

}  // namespace

Error BlitScaledCopy(BlitJob& job) {
  return (job.mode & kModeDitherFlag) && job.destination.depth < 32 ? DrawDithered(job) : DrawUndithered(job);
}

}  // namespace hvml::pixels
