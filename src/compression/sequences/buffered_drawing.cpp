// A frame that the codec draws into the image buffer, band by band if that is short, and that is transferred from
// there.
#include <optional>

#include "compression/sequences/buffer_plan.h"
#include "compression/sequences/chain_clock.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/matte_transfer.h"
#include "compression/sequences/port_colors.h"
#include "compression/sequences/settings.h"
#include "compression/transfer/codec_maps.h"
#include "compression/transfer/raw_transfer.h"
#include "hvml/bit_transfer.h"
#include "hvml/codecs.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/transfer/color_scopes.h"
#include "support/geometry.h"
#include "support/matrix.h"
#include "support/rect_mapping.h"

namespace hvml::compression {
namespace {

/// Rows of the image, which the codec puts at the top of the buffer.
struct Band {
  int firstLine;
  int endLine;
  bool isLast;
  Placement transfer;  ///< Empty when none of them shows.
  Rect matteRect;
};

const PixelMapRecord& PixelsOf(const ImageBuffer& buffer) { return **buffer.world->pixelMap; }
int RowsIn(const ImageBuffer& buffer) { return PixelsOf(buffer).bounds.Height(); }
bool HoldsWholeFrame(const ImageBuffer& buffer) { return RowsIn(buffer) >= buffer.rows; }

// A blending mode mixes with what is already there, and some codecs read it. Either way Decode
// must copy the destination's pixels into the buffer before the codec draws.
bool NeedsBackground(const Sequence& sequence) {
  return !IsCopyMode(sequence.buffer.decoding.mode) || sequence.HasCapability(kCapabilityReadsDestination);
}

/// With nothing but a change of format left to do, a buffer would only bring uncompressed pixels back to this point.
bool BufferCannotHelp(const Frame& frame) {
  const Sequence& sequence = frame.sequence;
  return sequence.codecType == kRawCodecType && IsFourCharacterFormat(FormatOf(frame.destination)) &&
         !sequence.prepared.drawsDestinationFormat && !sequence.prepared.needsTransfer;
}

Band WholeFrame(const Sequence& sequence) {
  return {0, (*sequence.description)->height, true, sequence.buffer.transfer, sequence.matteRect};
}

// Cuts the planned transfer down to the rows that the buffer will hold. If image rows 0 to 100 are
// shown as 0 to 200 and the buffer has 16 rows, the band from row 32 ends at 48, is read from
// buffer rows 0 to 16 and lands on 64 to 96.
Band BandFrom(const Sequence& sequence, int firstLine, int lastLineNeeded) {
  const Placement& whole = sequence.buffer.transfer;
  const int endLine = std::min<int>(firstLine + RowsIn(sequence.buffer), (*sequence.description)->height);
  const Rect shown = Intersection(whole.from, RectOf(firstLine, whole.from.left, endLine, whole.from.right));
  Band band = {firstLine, endLine, endLine >= lastLineNeeded};
  // Decode still runs for such a band, so that the data moves on; Transfer skips it because `to`
  // is empty.
  if (shown.IsEmpty()) return band;

  // Only the source moves up to the top of the buffer; `to` is mapped from the rows' place in the
  // image.
  const Rect from = Offset(shown, 0, -firstLine);
  const Rect to = MappedRect(shown, whole.from, whole.to);
  band.transfer = {from, math::RectMapping(from, to), to, whole.mode};
  band.matteRect = MappedRect(shown, whole.from, sequence.matteRect);
  return band;
}

// The codec's step.

void CopyBackground(const Frame& frame, const Placement& transfer) {
  // Runs the transfer backwards, for the part inside the destination. If columns 10 to 60 show
  // buffer columns 0 to 50 and the destination ends at 40, columns 10 to 40 fill 0 to 30.
  const Rect behind = Intersection(transfer.to, frame.destination.bounds);
  if (behind.IsEmpty()) return;
  const Rect inBuffer = MappedRect(behind, transfer.to, transfer.from);
  TransferPixelsBetweenMaps(AsBitMap(&frame.destination), PortBits(frame.sequence.buffer.world), &behind, &inBuffer,
                            kModeCopy, nullptr);
}

/// Lets a codec that wants to say which pixels a frame has changed do so.
void OfferChangedBits(Sequence& sequence, DecompressParams& params) {
  TemporaryMaskBitMap& changed = sequence.buffer.changedBits;
  changed.bits.bounds = Enclosing(ImageRectOf(sequence), params.destination.bounds);
  if (!changed.bits.baseAddress) compression::MakeTemporaryPixMap(nullptr, &changed, {});
  // Without memory for the bits the codec still draws; it is just not offered them.
  if (!changed.bits.baseAddress) return;
  params.maskBits = &changed.bits;
  params.conditions |= kBandHasMaskBits;
}

// Has the codec draw one band. `data` moves on only if that succeeds, to wherever SendBand leaves
// it, and the next band starts from there.
Error Decode(Frame& frame, const Band& band, bool isFirst, const uint8_t*& data, BandReport report) {
  Sequence& sequence = frame.sequence;
  ImageBuffer& buffer = sequence.buffer;
  const WorldScope current(buffer.world);
  if (NeedsBackground(sequence)) CopyBackground(frame, band.transfer);
  const ModeColorScope colors(*buffer.world, buffer.decoding.mode,
                              ModeColorOf(*sequence.destination.port, buffer.decoding.mode));

  const CodecMap pixels(PixelsOf(buffer));
  // If the pixels have moved since the last band, the codec was aimed at the old address, so the
  // aim is dropped before AimCodec runs.
  if (std::exchange(buffer.address, pixels->baseAddress) != pixels->baseAddress) {
    sequence.prepared.aim = DrawingTarget::kNone;
  }
  DecompressParams params = ParamsFor(frame, buffer.world, *pixels, buffer.decoding);
  // Careful shrinking averages colours, and has no thought for alpha.
  if (IsAlphaMode(buffer.transfer.mode)) params.accuracy = std::min(params.accuracy, kQualityNormal);
  TRY(AimCodec(frame, DrawingTarget::kBuffer, params));

  params.data = data;
  params.firstLine = band.firstLine;
  params.endLine = band.endLine;
  if (!isFirst) params.conditions &= ~kBandIsFirst;
  if (band.isLast) params.conditions |= kBandIsLast;
  if (sequence.HasCapability(kCapabilityMaskBits) && !frame.IsScheduled()) OfferChangedBits(sequence, params);
  TRY(SendBand(frame, params, report));
  data = params.data;
  return Error::kNone;
}

// The transfer's step.

Error TransferByChain(Frame& frame, const Band& band, const SequenceCallState& call) {
  // Hands the buffer's pixels to the chained sequence as its data. Placement and matte rect differ
  // from band to band, so they are brought up to date before the call.
  const Sequence& sequence = frame.sequence;
  Sequence& chained = *sequence.chain.chained;
  ChangePlacement(chained, band.transfer);
  if (chained.matte != sequence.matte || chained.matteRect != band.matteRect) {
    compression::SetSequenceMatte(&chained, sequence.matte, &band.matteRect);
  }
  chained.destination.device = sequence.destination.device;

  const PixelMapRecord& pixels = PixelsOf(sequence.buffer);
  chained.dataSizeLimit = pixels.RowBytes() * pixels.bounds.Height();
  return DecompressOnDevice(chained, frame.destination, TransferMaskOf(frame), imaging::PixelAddressOf(pixels), call);
}

void TransferByImaging(const Frame& frame, const Band& band) {
  const Sequence& sequence = frame.sequence;
  const PixelMapRecord source = PixelsOf(sequence.buffer);
  const Placement& transfer = band.transfer;
  const int16_t mode = sequence.blitModeOverride ? sequence.blitModeOverride : transfer.mode;
  // Declared out here so that it lasts until the transfer below is done; modes that do not copy
  // keep the port's colours.
  std::optional<imaging::PlainColorsScope> untinted;
  if (IsCopyMode(mode)) untinted.emplace();

  if (sequence.matte) {
    return compression::TransferThroughTemporaryWorld(&source, *sequence.matte, &frame.destination, &transfer.from,
                                                      &band.matteRect, &transfer.to, mode, TransferMaskOf(frame),
                                                      sequence.customTransfer);
  }
  const int16_t haste = sequence.accuracy <= kQualityNormal ? kModeNormalAccuracyFlag : 0;
  compression::TransferPixelsThroughRawCodec(&source, &frame.destination, &transfer.from, &transfer.to, mode | haste,
                                             TransferMaskOf(frame), 0, sequence.customTransfer);
}

Error Transfer(Frame& frame, const Band& band) {
  if (frame.sequence.CallerAsks(kCallerDrawsBufferOnly) || band.transfer.to.IsEmpty()) return Error::kNone;
  if (frame.sequence.chain.chained) return TransferByChain(frame, band, {});
  TransferByImaging(frame, band);
  return Error::kNone;
}

// The two together.

Error DrawWhole(Frame& frame) {
  const Band band = WholeFrame(frame.sequence);
  const uint8_t* data = frame.data;
  // When only the buffer is to be shown, what an earlier frame left in it is transferred again and
  // no data is read.
  if (!frame.sequence.CallerAsks(kCallerShowsBufferOnly)) TRY(Decode(frame, band, true, data, BandReport::kToManager));
  return Transfer(frame, band);
}

/// Only the bands that the mask lets through are drawn; the codec passes over the rows before the first.
Error DrawInBands(Frame& frame) {
  const Sequence& sequence = frame.sequence;
  // A buffer filled in bands holds no more than its last band, so there is no frame in it to show
  // again.
  if (sequence.CallerAsks(kCallerShowsBufferOnly)) return Error::kCodecBufferRefused;
  const Placement& whole = sequence.buffer.transfer;
  const Rect visible = frame.mask ? (*frame.mask)->bounds : whole.to;
  if (visible.IsEmpty()) return Error::kNone;
  // Scaling back to image rows can round an edge away, hence one pixel more on each side. If rows
  // 0 to 100 are shown as 0 to 200, visible rows 80 to 120 need 40 to 60, widened to 39 to 61.
  const Rect needed = Intersection(Inset(MappedRect(visible, whole.to, whole.from), -1, -1), whole.from);

  const int grid = std::max<int>(sequence.capabilities.bandHeight, 1);
  // Drawing starts at a multiple of the codec's band height: with 16, row 39 gives 32. A buffer of
  // 16 rows then takes bands at 32 and 48, and the second ends at 64, past 61, so it is the last.
  const int start = needed.top / grid * grid;
  frame.outFlags |= kFrameInBandsOrBlended;
  frame.progress.CountInBands(math::DivideFixed(RowsIn(sequence.buffer), needed.bottom - start));

  const uint8_t* data = frame.data;
  for (int line = start; line < needed.bottom; line += RowsIn(sequence.buffer)) {
    const Band band = BandFrom(sequence, line, needed.bottom);
    TRY(Decode(frame, band, line == start, data, BandReport::kToManager));
    // Must come before the next turn of the loop, which draws over the same buffer rows. If a
    // later band fails, those already transferred stay.
    TRY(Transfer(frame, band));
  }
  return Error::kNone;
}

/// Takes the frame that was queued last back out of the chained sequences. The last of them tells the client.
void TakeBackFromChain(Sequence& sequence) {
  // Each sequence down the chain gives back the number it counted for this frame: 5 returns to 4,
  // and the next frame is 5 again.
  for (SequenceId chained = sequence.chain.chained; chained; chained = chained->chain.chained) {
    CompleteQueuedBand(chained->codecs.current);
    --chained->chain.framesScheduled;
  }
}

/// The transfer is queued first, so that it is waiting whenever the codec's frame comes due.
Error Schedule(Frame& frame) {
  Sequence& sequence = frame.sequence;
  // A queued frame is drawn later. Bands would need a transfer between them, a background copied
  // now could be out of date by then, and showing the buffer alone leaves the codec nothing to
  // draw.
  if (!HoldsWholeFrame(sequence.buffer) || NeedsBackground(sequence) || sequence.CallerAsks(kCallerShowsBufferOnly)) {
    return Error::kCodecCannotSchedule;
  }
  const Band band = WholeFrame(sequence);
  const uint8_t* data = frame.data;
  if (sequence.CallerAsks(kCallerDrawsBufferOnly)) return Decode(frame, band, true, data, BandReport::kToClient);

  const SequenceId chained = sequence.chain.chained;
  const RegionHandle mask = TransferMaskOf(frame);
  // The transfer has to wait for its turn, which a chained sequence can do; TransferByImaging
  // would draw at once.
  if (!chained || (mask && (*mask)->bounds.IsEmpty())) return Error::kCodecCannotSchedule;
  const FrameTimeRecord turn = TRY(ScheduleNextInChain(chained->chain));
  // The client's completion goes with the transfer, because its frame is finished when the pixels
  // reach the destination, not when they are in the buffer.
  const Error queued = TransferByChain(frame, band, {.completion = frame.call.completion, .frameTime = &turn});
  frame.isLeftToCodec = true;
  if (Failed(queued)) {
    // The number is given back only if it has not been released. With 5 scheduled and 4 released
    // the count returns to 4; at 5 and 5 it stays, or the next frame would get a time that the
    // clock has already reached.
    if (chained->chain.framesScheduled > chained->chain.framesReleased) --chained->chain.framesScheduled;
    return queued;
  }

  const Error result = Decode(frame, band, true, data, BandReport::kToChain);
  // The transfer is already queued, and would wait for a release that a failed decode does not
  // bring.
  if (Failed(result)) TakeBackFromChain(sequence);
  return result;
}

}  // namespace

// The checks sort out whose refusal it is: a codec that cannot make use of a buffer is blamed,
// while a conflict with the caller's own flags is answered with kCodecBufferRefused and no blame.
Error DrawThroughBuffer(Frame& frame) {
  Sequence& sequence = frame.sequence;
  ImageBuffer& buffer = sequence.buffer;
  if (sequence.CallerAsks(kCallerShowsBufferOnly) && !buffer.world) return Error::kCodecBufferRefused;
  if (sequence.HasCapability(kCapabilityWantsChain) || BufferCannotHelp(frame)) {
    return frame.BlameCodec(Error::kCodecWantsBuffer);
  }
  if (sequence.CallerAsks(kCallerForbidsBuffer)) return Error::kCodecBufferRefused;

  frame.outFlags |= kFrameUsedImageBuffer;
  // The plan is made at the first device only; the other devices of the frame use the buffer as
  // that left it.
  if (!buffer.isCurrent && sequence.destination.isFirstDevice) {
    const Error planned = PlanBuffer(frame);
    if (Failed(planned)) return planned == Error::kCodecBufferRefused ? planned : frame.BlameCodec(planned);
  }
  if (!buffer.world) return Error::kCodecBufferRefused;
  sequence.target = DrawingTarget::kBuffer;
  if (frame.IsOnlyPrepared()) return Error::kNone;

  if (!IsCopyMode(buffer.decoding.mode)) frame.outFlags |= kFrameInBandsOrBlended;
  if (frame.IsScheduled()) return Schedule(frame);
  return HoldsWholeFrame(buffer) ? DrawWhole(frame) : DrawInBands(frame);
}

}  // namespace hvml::compression
