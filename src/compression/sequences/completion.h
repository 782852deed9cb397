// The end of a frame: from the codec's reports to the client's completion routine, and waiting for them.
#pragma once

#include "compression/sequences/sequence.h"

namespace hvml::compression {

/// Readies the sequence to pass the reports about a frame that is not scheduled on to `client`, which may be null or
/// kCompleteSilently. Answers the record for the codec.
CompletionRecord BeginCompletion(Sequence& sequence, const CompletionRecord* client);

/// Tells the client of BeginCompletion that the frame is done, unless it has been told.
void FinishCompletion(Sequence& sequence, Error result);

/// Calls the routine, if there is one, for a frame that is done. `client` may be null or kCompleteSilently.
void TellClient(const CompletionRecord* client, Error result);

/// Hands out the size and the similarity of the frame just compressed, and clears the description's data size.
void DeliverCompressionResults(Sequence& sequence);

/// Clears kInsideBand and kCompletionOwed, and answers the failure that they kept from the client, if any.
Error StopHoldingReports(Sequence& sequence);

/// Counts a frame that the codec is about to be given, and will report later.
void ExpectReport(Sequence& sequence, bool isScheduled);
/// Takes that back, for a frame that the codec refused without a report.
void ExpectNoReport(Sequence& sequence);

/// Whether scheduled frames are waiting in the sequence's codec or further down its chain.
bool HasQueuedFrames(const Sequence& sequence);

// These three may be called on any thread.
void DefaultBandCompletion(Error result, uint16_t completionFlags, void* sequence);
Error SignalBandComplete(SequenceId sequence, Error result, uint16_t completionFlags,
                         const CompletionRecord* completion);
Error FlushSequence(SequenceId sequence);

Error IsSequenceBusy(SequenceId sequence);

/// Waits while `codec`, or if that is none the sequence, is at work; with `emptyQueue`, also until nothing is queued,
/// dropping scheduled frames. Gives up after three seconds.
void DrainSequenceQueue(ComponentInstance codec, SequenceId sequence, bool emptyQueue);

}  // namespace hvml::compression
