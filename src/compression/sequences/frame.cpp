// The start and the end of a frame, and the choice of codec and route in between.
#include "compression/sequences/frame.h"

#include <optional>

#include "compression/manager/globals.h"
#include "compression/manager/services.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/destination.h"
#include "compression/transfer/codec_maps.h"
#include "hvml/codecs.h"
#include "hvml/compressed_images.h"
#include "support/checked.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::compression {
namespace {

/// A frame as the sequence's transcoder has made it, until the end of the scope.
class TranscodedFrame : Pinned {
 public:
  ~TranscodedFrame() {
    if (data_) hvml::ReleaseTranscodedFrame(transcoder_, data_);
  }

  Error Replace(Frame& frame) {
    // Kept for the destructor, which has to give the data back to the transcoder that made it.
    transcoder_ = frame.sequence.transcoder;
    if (!transcoder_ || frame.sequence.CallerAsks(kCallerShowsBufferOnly) || frame.IsOnlyPrepared()) {
      return Error::kNone;
    }
    if (frame.IsScheduled()) return Error::kCodecCannotSchedule;
    // The frame's size is replaced along with its data, so whatever describes the size has to look
    // after this call.
    TRY(hvml::TranscodeFrame(transcoder_, frame.data, frame.dataSize, &data_, &frame.dataSize));
    frame.data = data_;
    return Error::kNone;
  }

 private:
  Transcoder transcoder_ = nullptr;
  uint8_t* data_ = nullptr;
};

/// Codecs that look for a frame's size in the description find it there, until the end of the scope.
class [[nodiscard]] DescribedSize : Pinned {
 public:
  explicit DescribedSize(const Frame& frame) : description_(frame.sequence.description) {
    // With 0 in the description and 5000 bytes in the frame, it says 5000 until the scope ends and
    // 0 again afterwards. A size already given is left alone, and with a loading routine the
    // frame's size is not lent.
    isLent_ = (*description_)->dataSize == 0 && frame.dataSize > 0 && !frame.sequence.dataLoading;
    if (isLent_) (*description_)->dataSize = frame.dataSize;
  }
  ~DescribedSize() {
    if (isLent_) (*description_)->dataSize = 0;
  }

 private:
  ImageDescriptionHandle description_;
  bool isLent_;
};

Error CheckRequest(const Frame& frame) {
  const Sequence& sequence = frame.sequence;
  // Data may be missing only if a routine loads it or if the frame merely shows what the buffer
  // holds.
  if (!frame.data && !sequence.dataLoading && !sequence.CallerAsks(kCallerShowsBufferOnly)) return Error::kBadParameter;
  if (sequence.sourceRect.IsEmpty() || !Contains(ImageRectOf(sequence), sequence.sourceRect)) {
    return Error::kBadParameter;
  }
  if (!sequence.imageFits) return Error::kCodecCannotDo;
  if (sequence.matte) {
    // The matte is laid over the image's rect as it is; it cannot be turned with the image.
    if (!IsPlainScaling(sequence.matrix)) return Error::kNoCodec;
    // Only a drawing of compressed pixels decompresses a matte.
    if ((*sequence.matte)->packType == kCompressedPackType) return Error::kBadParameter;
  }
  // The outcome of a scheduled frame is told through its completion, so a frame without one is
  // turned away.
  if (frame.IsScheduled() && !frame.call.completion) return Error::kCodecCannotSchedule;
  return gGlobals.progressCancelled ? Error::kCodecAborted : Error::kNone;
}

/// A frame without a time takes the place of those that are queued; one with a time waits for one without.
void MakeWayFor(const Frame& frame) {
  Sequence& sequence = frame.sequence;
  if (!frame.IsScheduled() && HasQueuedFrames(sequence)) FlushSequence(&sequence);
  // No frames are queued but work is still marked as such, so the codec's queue is emptied before
  // the new frame.
  if (sequence.queuedFrames == 0 && sequence.state.Has(kWorkQueued)) DrainSequenceQueue(frame.Codec(), &sequence, true);
}

void MakeCurrent(Sequence& sequence, const SequenceCodecEntry& entry) {
  // The exchange stores the new codec and returns the old in one step. Choosing the same codec
  // again notes no change, and so keeps its preparation.
  if (sequence.codecs.current.exchange(entry.instance) != entry.instance) {
    NoteChange(sequence, kEverythingIsNew);
  }
}

/// Whenever the codec has to be prepared anyway, those that have failed get another chance.
Error ChooseCodec(Sequence& sequence) {
  for (SequenceCodecEntry& entry : sequence.codecs.entries) entry.wasTried = false;
  // A codec that is still prepared stays, and so does one that only has to show the buffer. It
  // must still be among the sequence's entries.
  const bool mayStay = !sequence.prepared.isPending || sequence.CallerAsks(kCallerShowsBufferOnly);
  if (mayStay && sequence.codecs.EntryOf(sequence.codecs.current)) return Error::kNone;

  // Queued frames belong to the present codec, so it is not replaced under them. They are flushed,
  // and the caller has to offer this frame again.
  if (HasQueuedFrames(sequence)) {
    FlushSequence(&sequence);
    return Error::kCodecQueueFull;
  }
  MakeCurrent(sequence, *TRY(ChooseSequenceCodec(sequence, 0, kForgiveFailures)));
  return Error::kNone;
}

/// The fastest that is left if the current one could not even be prepared, and otherwise the next in the list.
SequenceCodecEntry* SuccessorOfCurrent(Sequence& sequence) {
  SequenceCodecEntry* current = sequence.codecs.EntryOf(sequence.codecs.current);
  if (!current) return nullptr;
  current->hasFailed = true;
  if (!sequence.prepared.isPending) return NextFallbackCodec(sequence, *current);

  // ChooseCodec cleared these marks at the start of the frame. If the choice falls on a codec
  // already marked, there is none left to try, and null ends the loop in DrawWithAnyCodec.
  current->wasTried = true;
  const Result<SequenceCodecEntry*> next = ChooseSequenceCodec(sequence, 0, 0);
  return next && !(*next)->wasTried ? *next : nullptr;
}

bool CanSchedule(const Frame& frame) {
  const Sequence& sequence = frame.sequence;
  if (!sequence.HasCapability(kCapabilitySchedules)) return false;
  // Should the parent's codec refuse the frame, the chained one must be able to take it back.
  return !sequence.chain.parent || ComponentCanDo(frame.Codec(), CompleteQueuedBand.kSelector) == 1;
}

bool UsesBuffer(const Frame& frame) {
  const Sequence& sequence = frame.sequence;
  if (sequence.prepared.needsBuffer) return true;
  if (sequence.CallerAsks(kCallerWantsImageBuffer | kCallerDrawsBufferOnly | kCallerShowsBufferOnly)) return true;
  // New colours alone take this route only if a buffer exists already; they do not cause one to be
  // made.
  return frame.hasNewColors && sequence.buffer.world && sequence.codecType != kRawCodecType &&
         sequence.HasCapability(kCapabilityMapsColors);
}

Error DrawWithCurrentCodec(Frame& frame) {
  Sequence& sequence = frame.sequence;
  // This has to come before the route is chosen, because preparing settles whether a buffer is
  // needed.
  if (sequence.prepared.isPending && !sequence.CallerAsks(kCallerShowsBufferOnly)) TRY(PrepareCodec(frame));
  RememberDestination(sequence);

  const bool usesBuffer = UsesBuffer(frame);
  if (frame.IsScheduled()) {
    if (!CanSchedule(frame)) return Error::kCodecCannotSchedule;
    // Frames queued for one route cannot be followed by a scheduled one on the other. With the
    // target at kDestination and frames waiting, a frame that now needs the buffer gets
    // kCodecQueueFull.
    const bool changesRoute = usesBuffer != (sequence.target == DrawingTarget::kBuffer);
    if (changesRoute && HasQueuedFrames(sequence)) return Error::kCodecQueueFull;
  }
  if ((sequence.timeCodeFormat || sequence.timeCode) && !frame.IsOnlyPrepared()) {
    // Both values are set to zero as they are taken, so they are not sent again with the next
    // frame. A mere preparation leaves them for the frame that follows.
    SetFrameTimeCode(frame.Codec(), std::exchange(sequence.timeCodeFormat, 0), std::exchange(sequence.timeCode, 0));
  }
  return usesBuffer ? DrawThroughBuffer(frame) : DrawDirectly(frame);
}

Error DrawWithAnyCodec(Frame& frame) {
  Sequence& sequence = frame.sequence;
  TRY(ChooseCodec(sequence));
  while (true) {
    frame.wantsOtherCodec = false;
    const Error result = DrawWithCurrentCodec(frame);
    // Another codec is tried only if this one asked for it and holds neither this frame nor queued
    // ones.
    if (!frame.wantsOtherCodec || frame.isLeftToCodec || HasQueuedFrames(sequence)) return result;

    // Read before the codec is changed, since that marks the preparation as pending again. A codec
    // that got past its preparation may have consumed data, which the next one needs from the
    // start.
    const bool mayHaveRead = !sequence.prepared.isPending;
    const SequenceCodecEntry* next = SuccessorOfCurrent(sequence);
    if (!next) return result;
    if (mayHaveRead) TRY(RewindData(sequence));
    MakeCurrent(sequence, *next);
  }
}

Error Draw(Frame& frame, RegionHandle clip) {
  Sequence& sequence = frame.sequence;
  TRY(CheckRequest(frame));
  // Made before the described size, so the size lent is the transcoded one, and it is taken back
  // before the transcoded data is released.
  TranscodedFrame transcoded;
  TRY(transcoded.Replace(frame));
  const DescribedSize describedSize(frame);

  // The codec's view of the matte points at the handle's contents, which must not move while the
  // frame is drawn.
  const HandleLock matteLock(sequence.matte);
  std::optional<CodecMap> matte;
  PixelMapRecord matteForCodec;
  if (sequence.matte) frame.matte = &(matteForCodec = *matte.emplace(**sequence.matte));

  // Later devices only show what the first has left in the buffer.
  if (!sequence.destination.isFirstDevice && !sequence.buffer.world) return Error::kNone;
  TRY(NoticeChanges(frame, clip));
  return DrawWithAnyCodec(frame);
}

void NoteOutcome(Frame& frame, Error result) {
  Sequence& sequence = frame.sequence;
  // A real failure discards the queue and all preparation, so the next frame starts anew. A
  // request to retry keeps both, since the same frame will come back.
  if (Failed(result) && !AsksForRetry(result)) {
    FlushSequence(&sequence);
    NoteChange(sequence, kEverythingIsNew);
    return;
  }

  if (sequence.prepared.changesWithTime) frame.outFlags |= kFrameChangesWithTime;
  if (sequence.HasCapability(kCapabilityReportedToCaller)) frame.outFlags |= kFrameReportedByCodec;
  // Only the first device counts: a frame shown on two screens raises the number by one.
  if (!Failed(result) && !frame.IsOnlyPrepared() && sequence.destination.isFirstDevice) {
    sequence.firstFrameDone = true;
    sequence.frameNumber = WrappingAdd(sequence.frameNumber, 1);
  }
}

void Complete(Frame& frame, Error result) {
  // The codec that has kept the frame reports its end, and completing it here would tell the
  // client twice.
  if (frame.isLeftToCodec) return;
  // A frame that a queueing codec has only put off is not complete: the caller will offer it again.
  const bool isPutOff = AsksForRetry(result) || result == Error::kCodecCannotSchedule;
  if (isPutOff && frame.sequence.HasCapability(kCapabilityAsynchronous)) return;

  if (frame.IsScheduled()) {
    TellClient(frame.call.completion, result);
  } else {
    FinishCompletion(frame.sequence, result);
  }
}

}  // namespace

PixelFormat FormatOf(const PixelMapRecord& map) {
  // A map whose format is not a four-character one is described by its depth alone.
  return IsFourCharacterFormat(map.pixelFormat) ? map.pixelFormat : FormatOfDepth(map.pixelSize);
}

PixelFormat StoredFormatOf(const Sequence& sequence) {
  // Other codec types are read as if they were pixel formats, and those that cannot be drawn
  // become kNone. Gray is left out of the lookup only; the answer keeps it.
  const PixelFormat format =
      sequence.codecType == kRawCodecType ? FormatOfDepth(sequence.depth) : PixelFormat{sequence.codecType};
  return kDrawableFormats.Has(WithoutGray(format)) ? format : PixelFormat::kNone;
}

int ImageDepthOf(const Sequence& sequence) {
  const PixelFormat stored = StoredFormatOf(sequence);
  return stored == PixelFormat::kNone ? BitsOfDepth(sequence.depth) : DepthOf(stored);
}

Rect ImageRectOf(const Sequence& sequence) {
  return RectOfSize((*sequence.description)->width, (*sequence.description)->height);
}

Placement PlacementOf(const Sequence& sequence) {
  return {sequence.sourceRect, sequence.matrix, sequence.destinationRect, sequence.transferMode};
}

bool KeepsSize(const Placement& placement) {
  // Only the sizes count, so an image moved from 0, 0 to 50, 20 without scaling still passes.
  return placement.from.Width() == placement.to.Width() && placement.from.Height() == placement.to.Height();
}

uint8_t ScaleClassOf(const Placement& placement) {
  return ScaleClassOf(placement.from.Width(), placement.from.Height(), placement.to.Width(), placement.to.Height());
}

Error DecompressOnDevice(Sequence& sequence, const PixelMapRecord& destination, RegionHandle mask, const uint8_t* data,
                         const SequenceCallState& call) {
  if (!sequence.description || !sequence.destination.port) return Error::kBadParameter;
  sequence.depth = (*sequence.description)->depth;
  // The composed mode is reduced to its dither flag: composed with dither leaves just dither, and
  // composed alone leaves 0.
  if (WithoutDither(sequence.transferMode) == kModeComposed) sequence.transferMode &= kModeDitherFlag;
  if (sequence.CallerAsks(kCallerWantsScreenBuffer)) {
    sequence.buffer.isScreenBuffer = true;
    // UsesBuffer does not look at the screen buffer's flag, so the image buffer's is set along
    // with it.
    sequence.callerFlags |= kCallerWantsImageBuffer;
  }

  const CodecMap codecsView(destination);
  ProgressPacer progress(call.progress, sequence.CallerAsks(kCallerWantsAllProgress));
  Frame frame = {sequence, destination, *codecsView, call, progress, data, sequence.dataSizeLimit};
  MakeWayFor(frame);
  // Older frames are out of the way by now. A scheduled frame gets a silent completion here
  // because Complete tells its client directly.
  frame.managersCompletion = BeginCompletion(sequence, frame.IsScheduled() ? kCompleteSilently : call.completion);

  const Error result = Draw(frame, mask);
  NoteOutcome(frame, result);
  // Filled in before the completion is told, so a client that looks at the flags from there finds
  // them set.
  if (call.outFlags) *call.outFlags = frame.outFlags;
  Complete(frame, result);
  return result;
}

Error PrepareOnDevice(Sequence& sequence, const PixelMapRecord& destination, RegionHandle mask, const uint8_t* data,
                      uint16_t* outFlags) {
  // Set for this one call and cleared whatever its result, so that the next frame is really drawn.
  sequence.state.Set(kOnlyPreparing);
  const Error result = DecompressOnDevice(sequence, destination, mask, data, {.outFlags = outFlags});
  sequence.state.Clear(kOnlyPreparing);
  return result;
}

}  // namespace hvml::compression
