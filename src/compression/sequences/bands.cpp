// Handing a band to the decompressor.
#include <windows.h>

#include "compression/sequences/completion.h"
#include "compression/sequences/frame.h"
#include "hvml/codecs.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

/// A scheduled frame takes the client's record with it, since the sequence has room for only one.
CompletionRecord RecordFor(const Frame& frame, BandReport report) {
  const CompletionRecord* client = frame.call.completion;
  // The marker kCompleteSilently has to be ruled out before the record behind the pointer is read.
  const bool travels = frame.IsScheduled() && report == BandReport::kToClient && client != kCompleteSilently && *client;
  return travels ? *client : frame.managersCompletion;
}

/// Answers whether the codec reported anything before it returned.
bool CallCodec(Frame& frame, DecompressParams& params, Error& result) {
  ClientCompletion& completion = frame.sequence.completion;
  // Cleared before the call, so that a true value afterwards can only come from this band. The
  // thread id is set only while the codec runs, which marks the thread that is inside the call.
  completion.bandWasReported = false;
  completion.bandThread = GetCurrentThreadId();
  result = DecompressBand(frame.Codec(), &params);
  completion.bandThread = 0;
  return completion.bandWasReported;
}

Error SendScheduledBand(Frame& frame, DecompressParams& params, BandReport report) {
  // The report is expected before the codec is called, since it may arrive before the call
  // returns.
  ExpectReport(frame.sequence, true);
  Error result;
  // CallCodec must stand on the left, because it fills in the result that the right side reads. A
  // codec that fails after reporting has still used up its report; only a failure without one
  // withdraws the expectation.
  const bool isCodecsToReport = CallCodec(frame, params, result) || !Failed(result);
  if (!isCodecsToReport) ExpectNoReport(frame.sequence);
  if (isCodecsToReport && report == BandReport::kToClient) frame.isLeftToCodec = true;
  return result;
}

Error SendImmediateBand(Frame& frame, DecompressParams& params, BandReport report) {
  Sequence& sequence = frame.sequence;
  // The codec may go on after returning only if it has a record to report to and the asynchronous
  // capability.
  const bool mayGoOn = params.completion && sequence.HasCapability(kCapabilityAsynchronous);
  const bool isLeftToGoOn = mayGoOn && report == BandReport::kToClient;
  const uint32_t holding = report == BandReport::kToClient ? kCompletionOwed : kInsideBand;

  // Set before the codec is called, so that a report made during the call is held until
  // StopHoldingReports below.
  sequence.state.Set(holding);
  if (mayGoOn) ExpectReport(sequence, false);
  Error result;
  CallCodec(frame, params, result);
  if (mayGoOn && Failed(result)) ExpectNoReport(sequence);
  // Unless the client's completion is left to the codec, work that it queued is finished here
  // before the function returns.
  if (!isLeftToGoOn && sequence.state.Has(kWorkQueued)) DrainSequenceQueue(frame.Codec(), &sequence, true);

  // A codec that could not reach its pixels says so only in its report.
  const Error reported = StopHoldingReports(sequence);
  // An error returned by the codec takes precedence over one that it reported.
  if (!Failed(result)) result = reported;
  frame.isLeftToCodec = isLeftToGoOn && !Failed(result);
  return result;
}

}  // namespace

DecompressParams ParamsFor(const Frame& frame, ColorDrawingPort* port, const PixelMapRecord& pixels,
                           const Placement& placement) {
  Sequence& sequence = frame.sequence;
  const uint32_t catchingUp = sequence.CallerAsks(kCallerIsCatchingUp) ? kBandIsCatchingUp : 0u;
  return {
      .sequence = &sequence,
      .description = sequence.description,
      .data = frame.data,
      .dataSize = frame.dataSize,
      .frameNumber = sequence.frameNumber,
      .firstLine = 0,
      .endLine = (*sequence.description)->height,
      .conditions = kBandIsFirst | catchingUp | sequence.prepared.untoldChanges,
      .callerFlags = sequence.callerFlags,
      .capabilities = &sequence.capabilities,
      .progress = frame.progress.ForCodec(),
      .completion = frame.managersCompletion,
      .dataLoading = sequence.dataLoading,
      .port = port,
      .destination = pixels,
      .sourceRect = placement.from,
      .matrix = &placement.matrix,
      .accuracy = sequence.accuracy,
      .transferMode = placement.mode,
      .frameTime = frame.call.frameTime,
      .scaleClass = ScaleClassOf(placement),
      .matrixKind = static_cast<uint8_t>(math::MatrixKindOf(placement.matrix)),
      .destinationRect = placement.to,
      .majorSourceSeed = sequence.sources.majorSeed,
      .minorSourceSeed = sequence.sources.minorSeed,
      .sources = sequence.sources.first,
      .virtualTime = frame.call.virtualTime,
      .codecOptionByte = (sequence.flags & kSequenceCodecOption) != 0,
      .sequencePort = sequence.destination.port,
      .requestedBufferWidth = sequence.prepared.requestedWidth,
      .requestedBufferHeight = sequence.prepared.requestedHeight,
  };
}

DecompressParams ParamsForDestination(Frame& frame, const Placement& placement) {
  DecompressParams params = ParamsFor(frame, frame.sequence.destination.port, frame.codecsView, placement);
  BitMapRecord& maskBits = frame.sequence.deviceMask.bits.bits;
  params.maskRegion = frame.mask;
  // The codec gets mask bits only when there is a mask region and the device mask has memory
  // behind it.
  params.maskBits = frame.mask && maskBits.baseAddress ? &maskBits : nullptr;
  params.matte = frame.matte;
  return params;
}

// Sends one band, scheduled or immediate, with the completion record chosen for this report. The
// caller's params are changed in the process.
Error SendBand(Frame& frame, DecompressParams& params, BandReport report) {
  Preparation& prepared = frame.sequence.prepared;
  params.completion = RecordFor(frame, report);
  // Added again here because changes may have been noted after ParamsFor filled in the conditions.
  params.conditions |= prepared.untoldChanges;
  const Error result =
      frame.IsScheduled() ? SendScheduledBand(frame, params, report) : SendImmediateBand(frame, params, report);
  // The codec has now been told of the changes. After a failure they are kept, and go out again
  // with the next band.
  if (!Failed(result)) prepared.untoldChanges = 0;
  // An abort or a request to retry goes back unchanged; any other result passes through
  // BlameCodec.
  return result == Error::kCodecAborted || AsksForRetry(result) ? result : frame.BlameCodec(result);
}

}  // namespace hvml::compression
