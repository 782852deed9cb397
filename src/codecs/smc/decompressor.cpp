/*
 * Decompresses bands of a frame, either at once while its data is loading or through a queue.
 * Decompress has BeginBand fill in band_, then calls DrawWhileLoading or HandToQueue; queued bands
 * are drawn from their own copies by DrawFrame. Both ways first call ReachFirstRow and then
 * DecodeRows. The rings last from frame to frame and are shared by all bands, so bands must be
 * drawn in the order they came.
 */
#include "codecs/smc/decompressor.h"

#include "support/fixed_point.h"
#include "support/pixel_format.h"

namespace hvml::codecs::smc {
namespace {

// With any of these conditions the drawing kept from an earlier band may no longer fit and is
// chosen anew.
constexpr uint32_t kDrawingMayDiffer = kBandOfFirstFrame | kBandHasNewFormat | kBandHasNewMatrix |
                                       kBandHasNewColorTable | kBandHasNewDestination | kBandHasNewDevice;

// The destination's own family comes first. Indices are offered only when the destination is
// neither 16 nor 32 bits deep.
FormatList FormatsFor(PixelFormat destination) {
  FormatList formats;
  if (k32BitFormats.Has(destination)) return formats.Append32Family(destination).Append16Family();
  if (k16BitFormats.Has(destination)) return formats.Append16Family(destination).Append32Family();
  return formats.Append32Family().Append16Family().Append({PixelFormat::kIndexed8});
}

// What is missing to a multiple of four: 10 gives 2, and 12 gives 0.
int16_t PaddingOf(int pixels) { return static_cast<int16_t>(-pixels & (kBlockSide - 1)); }

}  // namespace

Error Decompressor::Prepare(DecompressParams& params) {
  const bool doubles = (params.scaleClass & (kScaleClassDouble | kScaleClassActual)) == kScaleClassDouble;
  *params.capabilities = {
      .flags = params.capabilities->flags | kCapabilityMapsColors | kCapabilitiesOfQueue |
               (doubles ? kCapabilityScales : 0u),
      .extraColumns = PaddingOf((*params.description)->width),
      .extraRows = PaddingOf(params.sourceRect.Height()),
      .bandHeight = kBlockSide,
      .bandIncrement = kBlockSide,
  };
  offer_.Make(FormatsFor(FormatOf(params.destination)), params);
  // Makes the next band choose its drawing again, whatever its conditions say.
  isPrepared_ = false;
  return Error::kNone;
}

Error Decompressor::Decompress(DecompressParams& params) {
  Error result = ReportProgress(params.progress, ProgressMessage::kOpen);
  if (!Failed(result)) result = BeginBand(params);

  uint16_t completionFlags = kFrameDone | kCompletionKeepsCursor;
  if (!Failed(result) && params.dataLoading) {
    completionFlags = ShieldCursorForBand(params);
    result = DrawWhileLoading(params);
  } else if (!Failed(result)) {
    result = HandToQueue(params);
  }

  if (!Failed(result)) ReportProgress(params.progress, ProgressMessage::kUpdate, kFixedOne);
  ReportProgress(params.progress, ProgressMessage::kClose);
  // A band that went to the queue without error is not reported here; a failed one is, as is any
  // band drawn while loading.
  if (Failed(result) || params.dataLoading) ReportBand(params.sequence, result, completionFlags, params.completion);
  return result;
}

Error Decompressor::ChooseDrawing(const DecompressParams& params) {
  // Set back first, so that a failure further down leaves the next band to try again.
  isPrepared_ = false;
  const int depth = params.destination.pixelSize;
  if (depth != 8 && depth != 16 && depth != 32) return Error::kBadParameter;

  TRY(colors_.Update(params.description));
  if (!colors_.Table()) colors_.UseStandard((*params.description)->depth);
  TRY(indexTable_.Acquire(colors_.Table()));
  if (!indexTable_.Entries()) return Error::kCodecFailed;

  // Null when 8-bit indices already suit the destination, which then stores them unchanged.
  const uint32_t* entries = depth > 8 || indexTable_.Converts() ? indexTable_.Entries() : nullptr;
  band_.drawing =
      TRY(Drawing::For(WithoutGray(FormatOf(params.destination)), entries, params.scaleClass & kScaleClassDouble));
  isPrepared_ = true;
  return Error::kNone;
}

Error Decompressor::BeginBand(const DecompressParams& params) {
  const ImageDescription& image = **params.description;
  if (BitsOfDepth(image.depth) != 8) return Error::kCodecUnimplemented;
  const bool isWhole = params.firstLine == 0 && params.endLine == image.height;
  // Only whole frames can be given a time, not parts of one.
  if (params.frameTime && (!isWhole || !FrameQueue::IsScheduled(params))) return Error::kCodecCannotSchedule;
  if (params.dataLoading && params.dataSize <= 0) return Error::kCodecDataFlow;

  band_.width = image.width;
  band_.rows = BlocksIn(params.BandLines());
  band_.rect = params.destinationRect;
  if (!isPrepared_ || (params.conditions & kDrawingMayDiffer)) TRY(ChooseDrawing(params));

  // Enough for a row of blocks each spelled out after an opcode of its own.
  const size_t portion = std::min((kMostBytesOfBlock + 1) * BlocksIn(band_.width) + kHeaderBytes, params.dataSize);
  // A later band goes on where the one before left the stream, so only the loading routine is
  // renewed; the header is not read again.
  if (!(params.conditions & kBandIsFirst)) {
    if (params.dataLoading) band_.stream.LoadThrough(params.dataLoading, params.data, portion);
    return Error::kNone;
  }
  band_.stream = StreamOfFrame(params, portion);
  // The frame's own length ends the stream when the caller gave no size or the data is still
  // loading.
  band_.resetsRings = TRY(ReadHeader(band_.stream, params.dataLoading || params.dataSize <= 0)) & kFlagsResettingRings;
  band_.rowsAbove = params.firstLine / kBlockSide;
  return Error::kNone;
}

/// Done when the band is drawn and no sooner, since frames that are queued before it still use the rings.
void Decompressor::ReachFirstRow(Band& band) {
  // Only the places for new sets go back to 0; the sets themselves stay. The exchange makes this
  // happen once per frame.
  if (std::exchange(band.resetsRings, false)) rings_.next = {};
  SkipRows(band.stream, rings_, band.width, std::exchange(band.rowsAbove, 0));
}

Error Decompressor::HandToQueue(DecompressParams& params) {
  const int slot = TRY(queue_.Reserve(params));
  // The slot gets a copy, so band_ can take the next frame while this one waits.
  queued_[slot] = band_;
  TRY(queue_.Submit(slot));
  // Brings back the stream as drawing left it, for the next band to go on from.
  if (slot == FrameQueue::kImmediateSlot) band_ = queued_[slot];
  params.data = band_.stream.Position();
  return Error::kNone;
}

// Works on the slot's copy, never on band_, which may by now belong to a later frame.
void Decompressor::DrawFrame(int slot, const PixelMapRecord& destination) {
  Band& band = queued_[slot];
  ReachFirstRow(band);
  DecodeRows(band.stream, rings_, band.width, band.drawing, Canvas::Of(destination, band.rect), 0, band.rows);
}

Error Decompressor::DrawWhileLoading(DecompressParams& params) {
  ReachFirstRow(band_);
  const Canvas canvas = Canvas::Of(params.destination, band_.rect);
  for (int row = 0; row < band_.rows; ++row) {
    // One row at a time, so that the position, a failure to load and the progress are dealt with
    // after each.
    DecodeRows(band_.stream, rings_, band_.width, band_.drawing, canvas, row, row + 1);
    params.data = band_.stream.Position();
    // DecodeRows answers nothing, so the stream is asked whether its data came.
    TRY(band_.stream.Failure());
    TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(row + 1, band_.rows)));
  }
  return Error::kNone;
}

}  // namespace hvml::codecs::smc
