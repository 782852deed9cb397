// How a codec talks to its caller: the formats that it wants, the caller's routines, and the report that ends a band.
#pragma once

#include "codecs/common/format_list.h"
#include "core/handles.h"
#include "hvml/codec_records.h"
#include "support/result.h"

namespace hvml::codecs {

/// The handle in which a decompressor shows its formats to the manager.
class FormatOffer {
 public:
  /// Call once, from Open.
  Error Allocate();
  void Make(const FormatList& formats, DecompressParams& params);

 private:
  OwnedHandleTo<FormatList::Codes> handle_;
};

// Each of these does nothing without a routine.

/// Error::kCodecAborted when the routine cancels.
Error ReportProgress(const ProgressRecord& progress, ProgressMessage message, Fixed fraction = 0);

/// Makes `count` bytes readable at `data`, which may move; Error::kCodecDataFlow when the routine cannot.
Error LoadData(const DataLoadingRecord& loading, const uint8_t*& data, int32_t count);

/// Error::kCodecDataFlow when the routine does not take the bytes.
Error FlushData(const FlushRecord& flush, const uint8_t* data, int32_t count);

/// Moves `data` past rows of a fixed size, loading each in turn if there is a routine.
Error SkipRows(const DataLoadingRecord& loading, const uint8_t*& data, int rows, int32_t rowBytes);

/// Tells the manager, and through it the completion routine, that a band has ended; and flushes the sequence if the
/// manager asks for that. A caller that drives the codec without a sequence hears of it directly.
void ReportBand(SequenceId sequence, Error result, uint16_t completionFlags, const CompletionRecord& completion);

/// Hides the cursor if the band asks for that, and answers the flags for the band's report.
uint16_t ShieldCursorForBand(const DecompressParams& params);

}  // namespace hvml::codecs
