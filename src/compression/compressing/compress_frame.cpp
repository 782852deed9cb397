#include "compression/compressing/compress_frame.h"

#include "compression/compressing/edge_padding.h"
#include "compression/compressing/previous_frame.h"
#include "compression/compressing/set_up.h"
#include "compression/manager/globals.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/progress_pacer.h"
#include "compression/sequences/worlds.h"
#include "compression/transfer/raw_transfer.h"
#include "hvml/codecs.h"
#include "imaging/ports/pixel_maps.h"
#include "support/fixed_point.h"
#include "support/rect_mapping.h"

namespace hvml::compression {
namespace {

/// The temporal quality that is due: 0 for a key frame, which starts the count again.
CodecQuality TakeTemporalQuality(Sequence& sequence) {
  CompressionState& state = sequence.compressing;
  const bool isDue = state.framesSinceKeyFrame < 0 || state.framesSinceKeyFrame >= state.keyFrameRate;
  if (state.keyFrameRate > 0 && isDue) {
    state.framesSinceKeyFrame = 0;
    return 0;
  }
  return sequence.CallerAsks(kCallerForcesKeyFrame) ? 0 : state.temporalQuality;
}

/// One frame on its way through the compressor.
class FrameCompression : Pinned {
 public:
  FrameCompression(Sequence& sequence, const PixelMapRecord& source, PixelSupplier supplier, ProgressPacer& pacer)
      : sequence_(sequence),
        params_(sequence.compressing.params),
        pacer_(pacer),
        supplier_(supplier),
        source_(source),
        previous_(sequence) {}

  Error Run(uint8_t* output, const CompletionRecord* completion);

  /// The compressor was asked to report the frame's end itself.
  bool IsAsynchronous() const { return isAsynchronous_; }

 private:
  void FillParams(uint8_t* output);
  bool IsKeyFrame() const { return params_.temporalQuality == 0; }

  bool NeedsBuffer() const;
  bool SourceColorsDiffer() const;
  bool CanReadInPlace() const;

  Error CompressInPlace(const CompletionRecord* completion);
  Error CompressThroughBuffer();
  Error MakeBuffer();
  Error FillBuffer(int firstLine, int endLine);
  void PadBuffer(int lines, bool isLastBand) const;
  Error CompressLines(const PixelMapRecord& pixels, const Rect& rect, int firstLine);
  Error UpdatePreviousFrame(const uint8_t* frame);

  PixelMapRecord& BufferMap() const { return **sequence_.buffer.world->pixelMap; }
  PixelMapRecord SourceMap() const;

  Sequence& sequence_;
  CompressParams& params_;
  ProgressPacer& pacer_;
  const PixelSupplier supplier_;
  const CodecMap source_;
  PreviousFrame previous_;

  ComponentInstance codec_ = ComponentInstance::kNone;
  Rect frame_{};
  bool bufferHoldsFrame_ = false;
  bool isAsynchronous_ = false;
};

Error FrameCompression::Run(uint8_t* output, const CompletionRecord* completion) {
  if (gGlobals.progressCancelled) return Error::kCodecAborted;
  if (sequence_.sourceRect.IsEmpty() || (!source_->baseAddress && !supplier_)) return Error::kBadParameter;

  FillParams(output);
  codec_ = TRY(ReadyCompressor(sequence_, *source_));
  frame_ = FrameRectOf(sequence_);
  TRY(previous_.Open(*source_));
  if (previous_.DemandsKeyFrame()) params_.temporalQuality = 0;

  TRY(NeedsBuffer() ? CompressThroughBuffer() : CompressInPlace(completion));
  return previous_.AwaitsUpdate(IsKeyFrame()) ? UpdatePreviousFrame(output) : Error::kNone;
}

void FrameCompression::FillParams(uint8_t* output) {
  const CompressionState& state = sequence_.compressing;
  params_ = {
      .sequence = &sequence_,
      .description = sequence_.description,
      .data = output,
      .dataSize = sequence_.dataSizeLimit,
      .frameNumber = sequence_.frameNumber,
      .endLine = sequence_.sourceRect.Height(),
      .conditions = sequence_.frameNumber == 0 ? kBandIsFirst | kBandOfFirstFrame : kBandIsFirst,
      .callerFlags = sequence_.callerFlags,
      .capabilities = &sequence_.capabilities,
      .progress = pacer_.ForCodec(),
      .flush = state.flush,
      .source = ViewForCompressor(*source_, sequence_.sourceRect),
      .spatialQuality = state.spatialQuality,
      .temporalQuality = TakeTemporalQuality(sequence_),
      .dataRate = &state.dataRate,
      .majorSourceSeed = sequence_.sources.majorSeed,
      .minorSourceSeed = sequence_.sources.minorSeed,
      .sources = sequence_.sources.first,
      .frameParameter = state.frameParameter,
      .requestedBufferWidth = sequence_.prepared.requestedWidth,
      .requestedBufferHeight = sequence_.prepared.requestedHeight,
  };
}

bool FrameCompression::NeedsBuffer() const {
  const CodecCapabilities& needs = sequence_.capabilities;
  const bool wantsPadding =
      (needs.extraColumns > 0 || needs.extraRows > 0) && !sequence_.CallerAsks(kCallerKeysByInterval);
  const bool isInWantedFormat = LayoutOf(*source_) == FormatOfDepth(InputDepthOf(sequence_, *source_));
  return supplier_ || sequence_.destination.spansDevices || wantsPadding || !isInWantedFormat || SourceColorsDiffer() ||
         !CanReadInPlace();
}

bool FrameCompression::SourceColorsDiffer() const {
  if (source_->pixelSize > 8 || source_->pixelSize != BitsOfDepth(sequence_.depth) || !source_->colorTable)
    return false;
  const ColorTableHandle colors = sequence_.compressing.sourceColorTable;
  return (*source_->colorTable)->seed != (colors ? (*colors)->seed : sequence_.depth);
}

/// Whether all that the compressor will read is there, at the size of the frame and where it can start.
bool FrameCompression::CanReadInPlace() const {
  const Rect& rect = sequence_.sourceRect;
  if (rect.Width() != frame_.Width() || rect.Height() != frame_.Height()) return false;

  const CodecCapabilities& needs = sequence_.capabilities;
  const Rect read = RectOf(rect.top, rect.left, rect.bottom + needs.extraRows, rect.right + needs.extraColumns);
  if (source_->baseAddress == imaging::HostDrawnBase() || !Contains(source_->bounds, read)) return false;

  const int firstBit = (rect.left - source_->bounds.left) * source_->pixelSize;
  return source_->pixelSize >= 8 || firstBit % 32 == 0 || sequence_.HasCapability(kCapabilityAnyAlignment);
}

Error FrameCompression::CompressInPlace(const CompletionRecord* completion) {
  // The previous frame cannot be updated while the compressor is still reading it.
  isAsynchronous_ =
      completion && sequence_.HasCapability(kCapabilityAsynchronous) && !previous_.AwaitsUpdate(IsKeyFrame());
  if (isAsynchronous_) {
    params_.completion = BeginCompletion(sequence_, completion);
    ExpectReport(sequence_, false);
  }
  return CompressLines(*source_, sequence_.sourceRect, 0);
}

Error FrameCompression::CompressThroughBuffer() {
  TRY(MakeBuffer());
  const int height = frame_.Height();
  const int bandRows = std::min(BufferMap().bounds.Height(), height);
  bufferHoldsFrame_ = bandRows == height;
  if (!bufferHoldsFrame_) pacer_.CountInBands(math::DivideFixed(bandRows, height));

  for (int first = 0; first < height; first += bandRows) {
    const int end = std::min(first + bandRows, height);
    TRY(FillBuffer(first, end));
    if (!sequence_.CallerAsks(kCallerKeysByInterval)) PadBuffer(end - first, end == height);
    TRY(CompressLines(BufferMap(), RectOfSize(frame_.Width(), end - first), first));
  }
  return Error::kNone;
}

Error FrameCompression::MakeBuffer() {
  const CodecCapabilities& needs = sequence_.capabilities;
  const WorldRequest request = {
      .width = frame_.Width() + needs.extraColumns,
      .rows = frame_.Height() + needs.extraRows,
      .minimumRows = needs.bandHeight,
      .rowStep = needs.bandIncrement,
      .depth = InputDepthOf(sequence_, *source_),
      .colors = InputColorsOf(sequence_, *source_),
      .isTemporary = sequence_.isTemporary,
  };
  TRY(MakeOrUpdateSequenceWorld(sequence_.buffer.world, request));
  sequence_.state.Set(kHasImageBuffer);
  return Error::kNone;
}

Error FrameCompression::FillBuffer(int firstLine, int endLine) {
  const Rect from = MappedRect(RectOf(firstLine, 0, endLine, frame_.right), frame_, sequence_.sourceRect);
  const Rect to = RectOfSize(frame_.Width(), endLine - firstLine);
  WorldScope scope(sequence_.buffer.world);
  if (supplier_) return supplier_(&from, &to);

  const bool losesColors = source_->pixelSize >= 16 && BufferMap().pixelSize <= 8;
  const int16_t mode = losesColors && !sequence_.CallerAsks(kCallerKeysByInterval) ? kModeDitherFlag : kModeCopy;
  const PixelMapRecord source = SourceMap();
  TransferPixelsThroughRawCodec(&source, &BufferMap(), &from, &to, mode, nullptr, 0, nullptr);
  return Error::kNone;
}

void FrameCompression::PadBuffer(int lines, bool isLastBand) const {
  const PixelMapRecord& map = BufferMap();
  const PaddedImage band = {map.baseAddress, map.RowBytes(), map.pixelSize, frame_.Width(), lines};
  RepeatLastColumn(band, sequence_.capabilities.extraColumns);
  if (isLastBand) RepeatLastRow(band, std::min<int>(sequence_.capabilities.extraRows, map.bounds.Height() - lines));
}

/// `rect` of `pixels` holds the frame's lines from `firstLine` on.
Error FrameCompression::CompressLines(const PixelMapRecord& pixels, const Rect& rect, int firstLine) {
  params_.firstLine = firstLine;
  params_.endLine = firstLine + rect.Height();
  params_.dataSize = sequence_.dataSizeLimit;
  params_.source = ViewForCompressor(pixels, rect);
  if (!IsKeyFrame()) params_.previous = previous_.Lines(params_.firstLine, params_.endLine);
  if (firstLine > 0) params_.conditions &= ~kBandIsFirst;
  if (params_.endLine == frame_.bottom) params_.conditions |= kBandIsLast;

  const Error result = CompressBand(codec_, &params_);
  if (!isAsynchronous_ && sequence_.HasCapability(kCapabilityAsynchronous))
    DrainSequenceQueue(codec_, &sequence_, false);
  return result;
}

Error FrameCompression::UpdatePreviousFrame(const uint8_t* frame) {
  if (!Failed(previous_.UpdateByDecoding(frame))) return Error::kNone;
  // The buffer is what was compressed, dithering and all.
  if (bufferHoldsFrame_) return previous_.UpdateByCopying(BufferMap(), frame_);
  return supplier_ ? Error::kNone : previous_.UpdateByCopying(SourceMap(), sequence_.sourceRect);
}

PixelMapRecord FrameCompression::SourceMap() const {
  PixelMapRecord map = *source_;
  map.rowBytes |= kPixelMapMark;
  return map;
}

}  // namespace

Error UseCurrentWorld(Sequence& sequence) {
  GetCurrentWorld(&sequence.destination.port, &sequence.destination.device);
  return IsPort(sequence.destination.port) ? Error::kNone : Error::kBadParameter;
}

Error CompressImage(Sequence& sequence, const PixelMapRecord& source, uint8_t* output,
                    const CompletionRecord* completion, const ProgressRecord* progress, PixelSupplier supplier) {
  ProgressPacer pacer(progress, sequence.CallerAsks(kCallerWantsAllProgress));
  FrameCompression frame(sequence, source, supplier, pacer);
  const Error result = frame.Run(output, completion);

  if (frame.IsAsynchronous()) {
    if (!Failed(result)) return result;
    DrainSequenceQueue(sequence.codecs.current, &sequence, false);
    ExpectNoReport(sequence);
    FinishCompletion(sequence, result);
    return result;
  }

  // The description of a single image keeps its size.
  if (!Failed(result) && sequence.kind == SequenceKind::kCompression) DeliverCompressionResults(sequence);
  TellClient(completion, result);
  return result;
}

}  // namespace hvml::compression
