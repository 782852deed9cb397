/*
 * Answers the client's calls on compression sequences through a table that pairs each public
 * routine with its implementation. The setters check that the sequence is open and store the value
 * without compressing anything, so it takes effect when a later frame reads it. Values are stored
 * as given, without a check of their range.
 */
#include "compression/compressing/compression_sequences.h"
#include "compression/compressing/previous_frame.h"
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

using compression::CompressionState;
using compression::IsOpenSequence;

// The field is a template argument, so one body serves several settings.
template <int32_t CompressionState::*kField>
Error Set(SequenceId sequence, int32_t value) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  sequence->compressing.*kField = value;
  return Error::kNone;
}

// The type is a parameter as well, since the data rate is a whole record and not a number.
template <typename T, T CompressionState::*kField>
Error Get(SequenceId sequence, T* value) {
  if (!IsOpenSequence(sequence) || !value) return Error::kBadParameter;
  *value = sequence->compressing.*kField;
  return Error::kNone;
}

// A temporal quality of 0 means no previous frame buffer and no demand for a temporal codec.
// Changing it can therefore make the next frame choose another compressor.
Error SetQualities(SequenceId sequence, CodecQuality spatial, CodecQuality temporal) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  sequence->compressing.spatialQuality = spatial;
  sequence->compressing.temporalQuality = temporal;
  return Error::kNone;
}

// Setting 0 makes the next frame that is counted by interval a key frame.
Error SetFrameNumber(SequenceId sequence, int32_t number) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  sequence->frameNumber = number;
  return Error::kNone;
}

Error GetFrameNumber(SequenceId sequence, int32_t* number) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  // Null is accepted here, and the call then only tells whether the sequence is open.
  if (number) *number = sequence->frameNumber;
  return Error::kNone;
}

Error SetDataRate(SequenceId sequence, const DataRateRecord* rate) {
  if (!IsOpenSequence(sequence) || !rate) return Error::kBadParameter;
  sequence->compressing.dataRate = *rate;
  return Error::kNone;
}

Error SetPreviousFrame(SequenceId sequence, PixelMapHandle previous, const Rect* rect) {
  if (!IsOpenSequence(sequence) || !previous) return Error::kBadParameter;
  // The view was made round the old pixels, and World makes a new one only when there is none.
  compression::DetachPreviousFrame(*sequence);
  sequence->compressing.previousPixels = previous;
  sequence->compressing.previousRect = rect ? *rect : (*previous)->bounds;
  return Error::kNone;
}

// The world still belongs to the sequence, and goes when the compressor is prepared anew. Before a
// frame has needed a buffer there is none, and the call fails.
Error GetPreviousBuffer(SequenceId sequence, ColorDrawingPort** world) {
  if (!IsOpenSequence(sequence) || !world || !sequence->compressing.previousBuffer) return Error::kBadParameter;
  *world = sequence->compressing.previousBuffer.Get();
  return Error::kNone;
}

Error SetFlushRoutine(SequenceId sequence, const FlushRecord* flush, int32_t bufferSize) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  // Null removes the routine. While one is set, UpdateByDecoding refuses, and the limit below is
  // replaced in either case.
  sequence->compressing.flush = flush ? *flush : FlushRecord{};
  sequence->dataSizeLimit = bufferSize;
  return Error::kNone;
}

constexpr Row kRows[] = {
    Serve<OpenCompressionSequence, compression::OpenCompressionSequence>,
    Serve<CompressNextFrame, compression::CompressNextFrame>,
    Serve<CompressThroughCodec, compression::CompressThroughCodec>,

    Serve<SetCompressionQuality, SetQualities>,
    Serve<SetKeyFrameInterval, Set<&CompressionState::keyFrameRate>>,
    Serve<GetKeyFrameInterval, Get<int32_t, &CompressionState::keyFrameRate>>,
    Serve<SetCompressionFrameNumber, SetFrameNumber>,
    Serve<GetCompressionFrameNumber, GetFrameNumber>,
    Serve<SetCompressionDataRate, SetDataRate>,
    Serve<GetCompressionDataRate, Get<DataRateRecord, &CompressionState::dataRate>>,
    Serve<SetCompressionPreviousFrame, SetPreviousFrame>,
    Serve<GetCompressionPreviousBuffer, GetPreviousBuffer>,
    Serve<SetCompressionFlushProc, SetFlushRoutine>,
    Serve<SetSequenceFrameParameter, Set<&CompressionState::frameParameter>>,
};

}  // namespace

// A constexpr at namespace scope has internal linkage unless it is declared extern.
extern constexpr SelectorGroup kCompressionSequenceSelectors = kRows;

}  // namespace hvml
