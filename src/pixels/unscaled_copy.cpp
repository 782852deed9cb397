// The special cases move pixels straight from map to map. CombineRows is the general path, and draws any job.
#include "pixels/unscaled_copy.h"

#include "pixels/mask_rows.h"
#include "pixels/row_copies.h"
#include "pixels/selector_chain.h"
#include "pixels/transfer_mode.h"
#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

/// A stretch of one row, and where it comes from.
struct CopiedRun {
  int sourceX;
  int sourceY;
  int x;
  int y;
  int count;
};

/// The order in which a copy within one map reads every pixel before it overwrites it.
struct CopyDirection {
  bool upward = false;
  bool leftward = false;
};

CopyDirection ChooseCopyDirection(const BlitJob& job) {
  if (job.source.baseAddress != job.destination.baseAddress) return {};
  const int down = (job.drawRect.top - job.destination.bounds.top) - (job.sourceRect.top - job.source.bounds.top);
  const int right = job.destination.Column(job.drawRect.left) - job.source.Column(job.sourceRect.left);
  return {.upward = down > 0, .leftward = down == 0 && right > 0};
}

/// Hands every visible pixel to `copy`, in runs of at most `longest`, which it must read whole before it writes them.
template <typename Copy>
Error ForEachCopiedRun(const BlitJob& job, int longest, Copy copy) {
  MaskRowEngine mask = TRY(BuildMaskRowEngine(job));
  const CopyDirection direction = ChooseCopyDirection(job);
  const Rect& area = job.drawRect;
  const int dh = job.sourceRect.left - area.left;
  const int dv = job.sourceRect.top - area.top;

  for (int row = 0; row < area.Height(); ++row) {
    const int y = direction.upward ? area.bottom - 1 - row : area.top + row;
    const RunList runs = mask.RunsOf(y);
    for (size_t index = 0; index < runs.size(); ++index) {
      const PixelRun run = runs[direction.leftward ? runs.size() - 1 - index : index];
      for (int done = 0; done < run.Length(); done += longest) {
        const int count = std::min(run.Length() - done, longest);
        const int x = direction.leftward ? run.right - done - count : run.left + done;
        copy(CopiedRun{x + dh, y + dv, x, y, count});
      }
    }
  }
  return Error::kNone;
}

/// Null when the job needs the general path.
RowCopy DirectRowCopy(const BlitJob& job) {
  const BlitBitsDescription& from = job.source;
  const BlitBitsDescription& to = job.destination;
  if (job.mode != kModeCopy || job.colorize || from.isHostDrawn || to.isHostDrawn) return nullptr;

  // Only the copy of whole bytes allows for an overlap within the run.
  const bool leftward = ChooseCopyDirection(job).leftward;
  if (!from.IsIndexed() && job.device.hasSearchRoutines) return nullptr;
  if (from.format == to.format && !job.needsTranslation) {
    return leftward && from.depth < 8 ? nullptr : SameFormatRowCopy(from.format);
  }
  if (leftward) return nullptr;
  return from.IsIndexed() ? TranslatingRowCopy(from.format, to.format) : ConvertingRowCopy(from.format, to.format);
}

Error CopyRows(BlitJob& job) {
  constexpr int kAnyLength = 0x10000;
  const RowCopy copy = DirectRowCopy(job);
  return ForEachCopiedRun(job, kAnyLength, [&](const CopiedRun& run) {
    copy(job.source.Row(run.sourceY), job.source.Column(run.sourceX), job.destination.Row(run.y),
         job.destination.Column(run.x), run.count, job.translationTable);
  });
}

/// From the pixels of a direct source to what the mode works on.
ConversionChain DirectSourceConversions(const BlitJob& job, TransferModeEngine& mode) {
  static constexpr PixelTable kWhiteAndBlack = {kRgbBits, 0};
  const BlitBitsDescription& destination = job.destination;
  const RgbForm form = RgbFormOfDepth(job.source.depth);

  if (job.device.hasSearchRoutines) return {PixelConversion::ThroughSearchRoutines(form, job.device), mode.ToOperand()};
  if (!destination.IsIndexed()) return {PixelConversion::BetweenDirect(job.source.depth, destination.depth)};
  if (mode.IsPlainCopy()) return {NearestIndexConversion(form, destination, job.device)};
  if (!destination.IsStandardOneBit()) {
    return {mode.WorksThroughRgb() ? PixelConversion() : PixelConversion::ToIndex(form, job.device)};
  }

  const PixelConversion toOneBit = PixelConversion::ToOneBit(form);
  mode.MatchResultsWith(toOneBit);
  return {toOneBit, mode.WorksThroughRgb() ? PixelConversion::Lookup(kWhiteAndBlack) : PixelConversion()};
}

Error CombineRows(BlitJob& job) {
  TransferModeEngine mode(job, ClassifyBlit(job));
  const ConversionChain convert =
      job.source.IsIndexed() ? IndexedSourceConversions(job, mode) : DirectSourceConversions(job, mode);

  uint32_t buffer[kChunkPixels];
  return ForEachCopiedRun(job, kChunkPixels, [&](const CopiedRun& run) {
    const PixelSpan pixels(buffer, run.count);
    job.source.Read(run.sourceX, run.sourceY, pixels);
    convert(pixels);
    mode.Draw(run.x, run.y, pixels);
  });
}

/// Text and icons: the source is no more than a stencil for the fore colour.
Error OrOneBitRows(BlitJob& job) {
  const Rect& area = job.drawRect;
  const MaskBits stencil = {&job.source, job.sourceRect.left - area.left, job.sourceRect.top - area.top};
  MaskRowEngine mask = TRY(MaskRowEngine::Build(area, job.regions, stencil));
  for (int y = area.top; y < area.bottom; ++y) {
    for (const PixelRun run : mask.RunsOf(y)) job.destination.Fill(run.left, y, run.Length(), job.forePixel);
  }
  return Error::kNone;
}

RowRoutine SelectCopyLoop(BlitJob& job) { return DirectRowCopy(job) ? CopyRows : CombineRows; }

RowRoutine SelectConvertLoop(BlitJob& job) {
  if (job.source.IsStandardOneBit() && !job.source.isHostDrawn && !job.mask) {
    if (job.mode == kModeOr && job.destination.depth >= 8) return OrOneBitRows;
    if (job.mode == kModeCopy && job.destination.depth == 8 && !job.HasRegions() && !job.device.hasSearchRoutines) {
      // The port's own indices, where its table has a colour twice. A device's search routines choose for themselves.
      job.translationTable[0] = job.backPixel;
      job.translationTable[1] = job.forePixel;
    }
  }
  return SelectCopyLoop(job);
}

}  // namespace

Error BlitCopySameDepth(BlitJob& job) {
  RunBlitSelectorChain(job, job.IsMasked() ? BlitClass::kMaskedCopy : BlitClass::kCopy, SelectCopyLoop);
  return job.rowRoutine(job);
}

Error BlitCopyConvert(BlitJob& job) {
  RunBlitSelectorChain(job, BlitClass::kConvertingCopy, SelectConvertLoop);
  return job.rowRoutine(job);
}

}  // namespace hvml::pixels
