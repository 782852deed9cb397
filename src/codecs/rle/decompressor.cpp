/*
 * Answers what a band can be drawn into, then draws it at once or hands it to the queue. Prepare
 * fills in the capabilities and the offered formats, and Decompress then works band by band. The
 * first band of a frame reads the header into decoder_, and later bands go on from where that
 * decoder stands. The painter, scale and mask in drawing_ are kept between bands and chosen again
 * only when the conditions say that they may differ.
 */
#include "codecs/rle/decompressor.h"

#include "support/fixed_point.h"
#include "support/pixel_format.h"

namespace hvml::codecs::rle {
namespace {

// If one of these is set, BeginBand runs ChooseDrawing again; otherwise the painter and mask of
// the band before are kept.
constexpr uint32_t kDrawingMayDiffer = kBandOfFirstFrame | kBandHasNewFormat | kBandHasNewMatrix |
                                       kBandHasNewSourceRect | kBandHasNewMask | kBandHasNewMode |
                                       kBandHasNewColorTable | kBandHasNewDestination | kBandHasNewDevice;

// Depths below 8, and 32, go only into their own depth, while 8, 16 and 24 go into 8, 16 or 32. So
// 24 into 16 is drawn directly, but 4 into 8 is not.
bool DrawsInto(int source, int destination) {
  if (source < 8 || source == 32) return destination == source;
  return destination == 8 || destination == 16 || destination == 32;
}

bool IsBlendMode(int mode) {
  return WithoutDither(mode) >= kModeAlphaStraight && WithoutDither(mode) <= kModeAlphaBlack;
}

CodecCapabilities CapabilitiesFor(const DecompressParams& params) {
  const int source = BitsOfDepth((*params.description)->depth);
  const int destination = params.destination.pixelSize;
  // No source is drawn into 24 bits, so a 24-bit image asks for 32.
  const int deepest = source == 24 ? 32 : source;
  const bool isActualSize = params.scaleClass & kScaleClassActual;

  uint32_t flags = kCapabilitiesOfQueue;
  int wanted = DrawsInto(source, destination) ? destination : deepest;
  if (source == 32 && isActualSize && IsBlendMode(params.transferMode)) {
    flags |= kCapabilityTransferModes;
    // Straight alpha is blended directly into 16 bits; the other blend modes, and other
    // destinations, need 32.
    wanted = destination == 16 && WithoutDither(params.transferMode) == kModeAlphaStraight ? 16 : 32;
  }

  // The manager dithers better, when it is asked to take care.
  const bool leavesDithering =
      source >= 16 && destination == 8 && (params.transferMode & kModeDitherFlag) && params.accuracy > kQualityNormal;
  if (leavesDithering) wanted = deepest;
  if (source >= 16 && !isActualSize && (params.scaleClass & kScaleClassDouble) && !leavesDithering)
    flags |= kCapabilityScales;

  if (!params.dataLoading && source == 16 && destination >= 8 && isActualSize) {
    flags |= kCapabilityMasks | kCapabilityClipsVertically | kCapabilityClipsToRegion;
  }
  if (!params.dataLoading && source >= 8) flags |= kCapabilityMaskBits;
  if (destination == 8) flags |= kCapabilityMapsColors;
  return {.flags = params.capabilities->flags | flags,
          .wantedDepth = static_cast<int16_t>(wanted),
          .bandHeight = 1,
          .bandIncrement = 1};
}

// The width is held to the bits that a row has: 4 row bytes under bounds 40 wide give 32. Negative
// heights become 0.
MaskBits BitsOf(const BitMapRecord& mask) {
  const int rowBytes = mask.rowBytes & kRowBytesMask;
  return {mask.baseAddress, rowBytes, std::min(mask.bounds.Width(), 8 * rowBytes), std::max(mask.bounds.Height(), 0)};
}

bool IsWholeFrame(const DecompressParams& params) {
  return (params.conditions & kBandIsFirst) && params.firstLine == 0 &&
         params.endLine == (*params.description)->height && !params.dataLoading;
}

/// About a line at a time.
size_t PortionFor(const DecompressParams& params, const Layout& layout) {
  // Four bytes is the largest unit, so 100 units ask for 416 bytes. A known data size caps this; a
  // size of 0 or less leaves it as it is.
  const int32_t line = layout.Units() * 4 + 16;
  return params.dataSize > 0 ? std::min(line, params.dataSize) : line;
}

}  // namespace

Error Decompressor::Prepare(DecompressParams& params) {
  // The right side is worked out first, so the flags already in the record are read before it is
  // replaced, and are kept.
  CodecCapabilities& capabilities = *params.capabilities = CapabilitiesFor(params);
  const PixelFormat destination = FormatOf(params.destination);
  const PixelFormat first = DepthOf(destination) == capabilities.wantedDepth ? destination : PixelFormat::kNone;

  FormatList formats;
  if (capabilities.wantedDepth == 16) formats.Append16Family(k16BitFormats.Has(first) ? first : PixelFormat::kNone);
  if (capabilities.wantedDepth == 32) formats.Append32Family(first);
  if (first == PixelFormat::kIndexed8) formats.Append({first});
  // Once formats are listed they stand in for the single depth. Depths below 8 list none and keep
  // theirs.
  if (!formats.Formats().empty()) capabilities.wantedDepth = 0;
  offer_.Make(formats, params);
  isPrepared_ = false;
  return Error::kNone;
}

Error Decompressor::Decompress(DecompressParams& params) {
  Error result = BeginBand(params);
  uint16_t completionFlags = kFrameDone | kCompletionKeepsCursor;
  if (!Failed(result) && params.frameTime) {
    result = Schedule(params);
    // A queued frame leaves here without a report. If scheduling fails, control falls through to
    // the reports below, as for a band drawn at once.
    if (!Failed(result)) return result;
  } else if (!Failed(result)) {
    completionFlags = ShieldCursorForBand(params);
    result = DrawNow(params);
  }
  ReportBand(params.sequence, result, completionFlags, params.completion);

  const Error verdict = ReportProgress(params.progress, ProgressMessage::kUpdate, kFixedOne);
  ReportProgress(params.progress, ProgressMessage::kClose);
  // An error from the band goes before whatever the progress function answered.
  return Failed(result) ? result : verdict;
}

Error Decompressor::BeginBand(DecompressParams& params) {
  const Layout layout = TRY(Layout::Of((*params.description)->depth, (*params.description)->width));
  // This must come before BeginFrame returns the band's result, since drawing and scheduling both
  // use drawing_.
  if (!isPrepared_ || (params.conditions & kDrawingMayDiffer)) TRY(ChooseDrawing(params, layout));
  drawing_.entries = indexTable_.Entries();

  if (params.conditions & kBandIsFirst) return BeginFrame(params, layout);
  if (params.dataLoading) decoder_.Stream().LoadThrough(params.dataLoading, params.data, PortionFor(params, layout));
  return Error::kNone;
}

Error Decompressor::ChooseDrawing(const DecompressParams& params, const Layout& layout) {
  // Cleared first, so that an early return on failure makes the next band choose again.
  isPrepared_ = false;
  const int destinationDepth = params.destination.pixelSize;
  // An 8-bit image goes through the table into any destination of 8 bits or more; deeper images
  // need it only to get down to 8.
  const bool usesTable = layout.depth == 8 ? destinationDepth >= 8 : layout.depth > 8 && destinationDepth == 8;
  if (usesTable) {
    if (layout.depth == 8) TRY(colors_.Update(params.description));
    if (layout.depth == 8 && !colors_.Table()) colors_.UseStandard((*params.description)->depth);
    TRY(indexTable_.Acquire(layout.depth == 8 ? colors_.Table() : nullptr));
    if (!indexTable_.Entries()) return Error::kCodecFailed;
  }

  const bool doubles = layout.depth > 8 && (params.scaleClass & kScaleClassDouble);
  // With kBandHasMaskBits the caller's mask is written by DrawNow, so it isn't used here to limit
  // the drawing.
  const bool isMasked = layout.depth == 16 && !doubles && !(params.conditions & kBandHasMaskBits);
  TRY(KeepMask(isMasked ? params.maskBits : nullptr));
  drawing_.scale = doubles ? 2 : 1;
  drawing_.painter = ChoosePainter({.sourceDepth = layout.depth,
                                    .destination = WithoutGray(FormatOf(params.destination)),
                                    .mode = params.transferMode,
                                    .doubles = doubles,
                                    .remaps = usesTable && indexTable_.Converts()});
  isPrepared_ = true;
  return Error::kNone;
}

/// A frame may be drawn long after the call that brought its mask.
Error Decompressor::KeepMask(const BitMapRecord* mask) {
  drawing_.mask = mask && mask->baseAddress ? BitsOf(*mask) : MaskBits{};
  if (!drawing_.mask.bits) return Error::kNone;

  const ByteView bits(drawing_.mask.bits, drawing_.mask.height * drawing_.mask.rowBytes);
  // An equal mask keeps the present copy, which spares the queue a flush.
  if (maskBits_.empty() || !std::ranges::equal(bits, maskBits_)) {
    queue_.Flush();  // Queued frames read the old one.
    // Reserving a byte gives even a mask without rows an address, because null bits mean that
    // every pixel is drawn.
    if (!maskBits_.Reserve(1) || !maskBits_.Assign(bits)) return Error::kOutOfMemory;
  }
  drawing_.mask.bits = maskBits_.data();
  return Error::kNone;
}

Error Decompressor::BeginFrame(const DecompressParams& params, const Layout& layout) {
  // If opening or reading the header fails, this leaves a decoder without lines instead of the
  // last frame's.
  decoder_ = {};
  TRY(ReportProgress(params.progress, ProgressMessage::kOpen));
  FrameStream stream = StreamOfFrame(params, PortionFor(params, layout));
  // While data is loading, or when no size is given, only the frame's own length tells where it
  // ends.
  const bool endsByLength = params.dataLoading || params.dataSize <= 0;
  const FrameHeader header = TRY(ReadHeader(stream, (*params.description)->height, endsByLength));

  const bool isChecked = (header.flags & kClassCheckFlags) && layout.depth != 24;
  // frameClass_ starts at 0, which FrameClass never answers, so a checked frame is refused until
  // another frame has been begun.
  if (isChecked && layout.FrameClass() != frameClass_) return Error::kCodecUnimplemented;
  frameClass_ = layout.FrameClass();
  decoder_ = Decoder(stream, layout, header);
  return Error::kNone;
}

Error Decompressor::DrawNow(DecompressParams& params) {
  if (params.maskBits && (params.conditions & kBandHasMaskBits) && IsWholeFrame(params)) {
    if ((*params.description)->depth >= 16 && (*params.description)->depth <= 32) {
      // Works on a copy, because decoder_ must still stand at the first line for the drawing
      // below.
      Decoder(decoder_).DrawShape(BitsOf(*params.maskBits), 0, params.endLine);
      params.conditions |= kBandMadeMask;
    }
  }

  const Canvas canvas = Canvas::Of(params.destination, params.destinationRect);
  const int lines = params.BandLines();
  // Loaded data is drawn line by line so that progress can be reported in between and the caller
  // can stop it.
  const int linesAtOnce = params.dataLoading ? 1 : lines;
  for (int done = 0; done < lines; done += linesAtOnce) {
    decoder_.Draw(drawing_, canvas, params.firstLine, params.firstLine + done + linesAtOnce);
    params.data = decoder_.Stream().Position();
    TRY(decoder_.Stream().Failure());
    // For 4 lines the fractions are 0, 1/4, 1/2 and 3/4; Decompress reports the 1 at the end.
    if (params.dataLoading)
      TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(done, lines)));
  }
  return Error::kNone;
}

Error Decompressor::Schedule(const DecompressParams& params) {
  // Only a whole frame that is already in memory can wait, since its data can't be loaded or
  // continued by later calls.
  if (!IsWholeFrame(params) || !FrameQueue::IsScheduled(params)) return Error::kCodecCannotSchedule;
  const int slot = TRY(queue_.Reserve(params));
  // The slot must be filled before Submit, as DrawFrame reads nothing but the slot and the
  // destination.
  scheduled_[slot] = {decoder_, drawing_, params.destinationRect, params.endLine};
  return queue_.Submit(slot);
}

void Decompressor::DrawFrame(int slot, const PixelMapRecord& destination) {
  ScheduledFrame& frame = scheduled_[slot];
  // This uses up the slot's decoder, so the slot has to be filled again before another frame is
  // drawn from it.
  frame.decoder.Draw(frame.drawing, Canvas::Of(destination, frame.rect), 0, frame.height);
}

}  // namespace hvml::codecs::rle
