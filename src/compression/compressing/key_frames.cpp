// Which frames of a stream become key frames: by their count, or for being unlike the frame before.
#include "compression/compressing/compress_frame.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/frame_routing.h"

namespace hvml::compression {
namespace {

// A frame that is less similar than this to the one before is not worth keeping as a difference.
constexpr uint8_t kLeastSimilarity = 6;
constexpr uint8_t kLeastSimilarityLateInInterval = 26;

void ForceKeyFrame(Sequence& sequence) {
  sequence.compressing.framesSinceKeyFrame = 0;
  sequence.callerFlags |= kCallerForcesKeyFrame;
}

void CountTowardsInterval(Sequence& sequence) {
  CompressionState& state = sequence.compressing;
  if (state.framesSinceKeyFrame < state.keyFrameRate && sequence.frameNumber != 0) {
    ++state.framesSinceKeyFrame;
  } else {
    ForceKeyFrame(sequence);
  }
}

bool IsTooUnlike(const CompressionState& state) {
  const bool isLate = state.framesSinceKeyFrame > state.keyFrameRate / 2;
  return state.similarity < (isLate ? kLeastSimilarityLateInInterval : kLeastSimilarity);
}

/// Whether what has been handed to the flush routine could be taken back.
bool TakeBackOutput(const FlushRecord& flush) { return !flush || !Failed(flush.routine(nullptr, 0, flush.refCon)); }

Error CompressBySimilarity(Sequence& sequence, const PixelMapRecord& source, uint8_t* output) {
  CompressionState& state = sequence.compressing;
  int32_t* const sizeOut = state.sizeOut;
  uint8_t* const similarityOut = state.similarityOut;
  TRY(CompressImage(sequence, source, output, nullptr, &sequence.progress));

  if (state.similarity == 0) {
    state.framesSinceKeyFrame = 0;
  } else if (IsTooUnlike(state) && TakeBackOutput(state.flush)) {
    ForceKeyFrame(sequence);
    state.sizeOut = sizeOut;
    state.similarityOut = similarityOut;
    TRY(CompressImage(sequence, source, output, nullptr, &sequence.progress));
  }
  ++state.framesSinceKeyFrame;
  return Error::kNone;
}

Error CompressStreamFrame(Sequence& sequence, const PixelMapRecord& source, uint8_t* output,
                          const CompletionRecord* completion) {
  const CompressionState& state = sequence.compressing;
  const bool hasInterval = state.temporalQuality != 0 && state.keyFrameRate > 0;
  if (hasInterval && !sequence.CallerAsks(kCallerKeysByInterval)) {
    // The client hears of the frame only when it is known that it will not be done again.
    const Error result = CompressBySimilarity(sequence, source, output);
    TellClient(completion, result);
    return result;
  }

  if (hasInterval) CountTowardsInterval(sequence);
  return CompressImage(sequence, source, output, completion, &sequence.progress);
}

}  // namespace

Error CompressOnDevice(Sequence& sequence, SequenceKind kind, PixelMapRecord& source, uint8_t* output,
                       const SequenceCallState& call) {
  if (!sequence.destination.isFirstDevice) return Error::kNone;
  if (kind != SequenceKind::kCompressFrame) return CompressImage(sequence, source, output, nullptr, call.progress);

  TRY(CompressStreamFrame(sequence, source, output, call.completion));
  ++sequence.frameNumber;
  return Error::kNone;
}

}  // namespace hvml::compression
