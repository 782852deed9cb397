/*
 * Wraps the optional routines of a codec's caller, so that codecs can call them without checking
 * whether they exist. A failure in a progress, loading or flushing routine is replaced by one
 * fixed error for its kind. The end of a band goes through the sequence if there is one, and
 * otherwise straight to the completion routine.
 */
#include "codecs/common/band.h"

#include "hvml/codec_services.h"

namespace hvml::codecs {

Error FormatOffer::Allocate() {
  handle_.Reset(AllocateRecordHandle<FormatList::Codes>());
  return handle_ ? Error::kNone : Error::kOutOfMemory;
}

void FormatOffer::Make(const FormatList& formats, DecompressParams& params) {
  **handle_.Get() = formats.Terminated();
  // The caller gets the handle itself, which stays the property of this object and is written over
  // by the next Make.
  params.wantedFormats = Handle(handle_.Get()).As<PixelFormat>();
}

Error ReportProgress(const ProgressRecord& progress, ProgressMessage message, Fixed fraction) {
  return progress && Failed(progress.routine(message, fraction, progress.refCon)) ? Error::kCodecAborted : Error::kNone;
}

Error LoadData(const DataLoadingRecord& loading, const uint8_t*& data, int32_t count) {
  return loading && Failed(loading.routine(&data, count, loading.refCon)) ? Error::kCodecDataFlow : Error::kNone;
}

Error FlushData(const FlushRecord& flush, const uint8_t* data, int32_t count) {
  return flush && Failed(flush.routine(data, count, flush.refCon)) ? Error::kCodecDataFlow : Error::kNone;
}

Error SkipRows(const DataLoadingRecord& loading, const uint8_t*& data, int rows, int32_t rowBytes) {
  for (int row = 0; row < rows; ++row) {
    TRY(LoadData(loading, data, rowBytes));
    // Moves on after a row has loaded, so on failure `data` is still at the row that could not be
    // read.
    data += rowBytes;
  }
  return Error::kNone;
}

void ReportBand(SequenceId sequence, Error result, uint16_t completionFlags, const CompletionRecord& completion) {
  if (!sequence) {
    if (completion) completion.routine(result, completionFlags, completion.refCon);
  } else if (SignalBandComplete(sequence, result, completionFlags, &completion) == Error::kCodecChainNeedsFlush) {
    FlushSequence(sequence);
  }
}

uint16_t ShieldCursorForBand(const DecompressParams& params) {
  // The keep-cursor flag goes with bands that hid nothing. Once the cursor has been hidden the
  // flag is left out.
  if (!(params.conditions & kBandShieldsCursor)) return kFrameDone | kCompletionKeepsCursor;
  HideCursorForSequence(params.sequence);
  return kFrameDone;
}

}  // namespace hvml::codecs
