/*
 * Carries the reports of codecs to the client and waits for work to end. Reports arrive through
 * DefaultBandCompletion or SignalBandComplete and meet in AccountForReport, which unlocks the
 * destination, releases a chained frame, settles the counts and tells the client last.
 * BeginCompletion has to come before the reports of its frame, since it resets what the client has
 * been told. Flushing drops queued frames from the parent down, and draining then polls the codecs
 * until they are done or patience runs out.
 */
#include "compression/sequences/completion.h"

#include "compression/sequences/chain_clock.h"
#include "compression/sequences/destination.h"
#include "core/critical_section.h"
#include "hvml/codecs.h"
#include "hvml/library.h"

namespace hvml::compression {
namespace {

constexpr DWORD kPatienceMilliseconds = 3000;

/// Keeps the count of queued frames, the state bits and what a client has been told in step. Never held during a call.
CriticalSection gReportLock;

class Patience {
 public:
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 0x200,
  // or 512 milliseconds.
  bool Lasts() const { return GetTickCount() - start_ <= kPatienceMilliseconds; }

 private:
  DWORD start_ = GetTickCount();
};

// The record is read only after null and the kCompleteSilently marker have been ruled out.
bool NamesARoutine(const CompletionRecord* record) { return record && record != kCompleteSilently && *record; }

bool IsCompressing(const Sequence& sequence) { return sequence.kind == SequenceKind::kCompression; }

void CountFrameDone(Sequence& sequence) {
  CriticalSection::Guard guard(gReportLock);
  // The count stops at 0, so a report that comes after WaitForEmptyQueue has written the frames
  // off does no harm to it. With two frames queued, the first report leaves kCodecHasWork set.
  if (sequence.queuedFrames > 0) --sequence.queuedFrames;
  if (sequence.queuedFrames == 0) sequence.state.Clear(kCodecHasWork);
}

/// What the client is to hear now, if anything.
struct News {
  CompletionRecord client{};
  uint16_t flags = 0;

  void Tell(Error result) const {
    if (client && (flags & kFrameDone)) client.routine(result, flags, client.refCon);
  }
};

/// Each of the two parts is news once, and the source is done with when the destination is.
News TakeNews(ClientCompletion& completion, uint16_t flags) {
  const uint16_t done = flags & kDestinationDone ? kFrameDone : flags & kSourceDone;
  // After a report of the source alone, one of the destination counts as the whole frame, and only
  // the part not yet told is left. A repeat leaves nothing, so Tell stays silent.
  const uint16_t unreported = done & ~completion.reported;
  completion.reported |= done;
  return {completion.client, static_cast<uint16_t>((flags & ~(kFrameDone | kCompletionUnlocks)) | unreported)};
}

News NewsOfReport(Sequence& sequence, Error result, uint16_t flags) {
  CriticalSection::Guard guard(gReportLock);
  if (Failed(result) && sequence.state.Has(kInsideBand | kCompletionOwed)) {
    // The failure waits here for StopHoldingReports; a later one replaces it. Neither this nor the
    // quiet answer inside a band marks anything as reported, so the client can still be told.
    sequence.completion.heldFailure = result;
    return {};
  }
  return sequence.state.Has(kInsideBand) ? News{} : TakeNews(sequence.completion, flags);
}

void AccountForReport(Sequence& sequence, Error result, uint16_t flags, bool clientIsOurs) {
  if (flags & kCompletionUnlocks) UnlockDestination(sequence, 0);
  if (flags & kCompletionFlushesChain) FirstOfChain(sequence).chain.flushPending = true;
  if (sequence.completion.bandThread == GetCurrentThreadId()) sequence.completion.bandWasReported = true;

  // The client's news is settled first: once the frame is counted as done, the next one may begin.
  const News news = clientIsOurs ? NewsOfReport(sequence, result, flags) : News{};
  const bool isDone = flags & kDestinationDone;
  const SequenceId chained = sequence.chain.chained;
  // A frame finished here lets the chained sequence go on with its next one. After a failure
  // nothing is released, as the chained frame would build on bad pixels.
  if (isDone && !Failed(result) && clientIsOurs && chained && chained->queuedFrames > 0) {
    ReleaseNextInChain(chained->chain);
  }
  if (isDone && sequence.state.Has(kWorkQueued)) {
    if (IsCompressing(sequence) && !Failed(result) && !sequence.state.Has(kCompletionOwed)) {
      // The results go out before the frame is counted as done, since the next frame may then
      // replace them, and before the client is told, so that it finds them in place.
      DeliverCompressionResults(sequence);
    }
    CountFrameDone(sequence);
  }
  // Runs last and outside the lock, because the client's routine may call back into the sequence.
  news.Tell(result);
}

/// Parents go first: a client who hears from the end of the chain may free data that a parent would still read.
Error DropQueuedFrames(Sequence& sequence) {
  // A count rather than a flag, as flushes can nest. While it is above 0, a FlushSequence called
  // from one of the reports does not wait.
  ++sequence.completion.flushes;
  const Error result = sequence.state.Has(kWorkQueued) ? FlushQueuedBands(sequence.codecs.current) : Error::kNone;
  if (const SequenceId chained = sequence.chain.chained) {
    DropQueuedFrames(*chained);
    // Nothing scheduled is left to release, so the two counts are made equal. The chained
    // sequence's own error is not passed on.
    chained->chain.framesReleased = chained->chain.framesScheduled.load();
  }
  --sequence.completion.flushes;
  return result;
}

// A parent's flush also drops the frames of the sequences chained to it, hence the look up the
// chain.
bool IsBeingFlushed(Sequence& sequence) {
  return sequence.completion.flushes > 0 || (sequence.chain.parent && IsBeingFlushed(*sequence.chain.parent));
}

int32_t BusyAnswer(Sequence& sequence) {
  if (sequence.state.Has(kFramesOutstanding)) {
    // The first answer other than 0 is passed on, be it busy or an error. A codec that is idle
    // loses the flag and is not asked again until the flag is set anew.
    if (const int32_t answer = QueryBusy(sequence.codecs.current, &sequence)) return answer;
    sequence.state.Clear(kFramesOutstanding);
  }
  return sequence.chain.chained ? BusyAnswer(*sequence.chain.chained) : 0;
}

void WaitWhileBusy(ComponentInstance codec, Sequence& sequence, const Patience& patience) {
  const auto isBusy = [&] {
    // Only a positive answer means busy; a negative one is an error and ends the wait. Without a
    // codec, the whole chain is asked.
    return (codec == ComponentInstance::kNone ? BusyAnswer(sequence) : QueryBusy(codec, &sequence)) > 0;
  };
  while (isBusy() && patience.Lasts()) YieldToSystem();
}

void WaitForEmptyQueue(Sequence& sequence, const Patience& patience) {
  while (sequence.state.Has(kWorkQueued) && patience.Lasts()) {
    if (sequence.queuedFrames > 0) DropQueuedFrames(sequence);
    QueryBusy(sequence.codecs.current, &sequence);
    if (sequence.state.Has(kWorkQueued)) YieldToSystem();
  }
  CriticalSection::Guard guard(gReportLock);
  // If patience ran out first, the remaining frames are written off, so that the sequence does not
  // seem occupied for good.
  if (sequence.state.Take(kWorkQueued)) sequence.queuedFrames = 0;
}

// One Patience serves every step and the whole chain, so the limit of three seconds is shared and
// does not start again for each sequence.
void Drain(ComponentInstance codec, Sequence& sequence, bool emptyQueue, const Patience& patience) {
  // A codec may count itself busy for as long as it has frames queued.
  if (emptyQueue && HasQueuedFrames(sequence)) DropQueuedFrames(sequence);
  WaitWhileBusy(codec, sequence, patience);
  if (emptyQueue) WaitForEmptyQueue(sequence, patience);
  if (const SequenceId chained = sequence.chain.chained) Drain(chained->codecs.current, *chained, emptyQueue, patience);
}

bool HasWorkQueued(const Sequence& sequence) {
  return sequence.state.Has(kWorkQueued) || (sequence.chain.chained && HasWorkQueued(*sequence.chain.chained));
}

}  // namespace

CompletionRecord BeginCompletion(Sequence& sequence, const CompletionRecord* client) {
  CriticalSection::Guard guard(gReportLock);
  ClientCompletion& completion = sequence.completion;
  completion.client = NamesARoutine(client) ? *client : CompletionRecord{};
  completion.reported = 0;
  completion.heldFailure = Error::kNone;
  // A null client gives the codec an empty record. With kCompleteSilently the codec still reports
  // here, so the frame is accounted for, but no client hears of it.
  return client ? CompletionRecord{DefaultBandCompletion, &sequence} : CompletionRecord{};
}

void FinishCompletion(Sequence& sequence, Error result) {
  News news;
  {
    CriticalSection::Guard guard(gReportLock);
    news = TakeNews(sequence.completion, kFrameDone);
  }
  news.Tell(result);
}

void TellClient(const CompletionRecord* client, Error result) {
  if (NamesARoutine(client)) client->routine(result, kFrameDone, client->refCon);
}

void DeliverCompressionResults(Sequence& sequence) {
  CompressionState& state = sequence.compressing;
  // Size and pointers are taken out as they are used, so a second call cannot write through the
  // caller's old pointers.
  const uint32_t size = std::exchange((*sequence.description)->dataSize, 0);
  if (int32_t* sizeOut = std::exchange(state.sizeOut, nullptr)) *sizeOut = size;

  // Only a key frame may read as 0.
  const Fixed answer = state.params.similarity;
  // Half of kFixedOne divides to 0 and is raised to 1, and 300 times kFixedOne is cut to 255. Only
  // an exact 0 stays 0.
  state.similarity = answer == 0 ? 0 : static_cast<uint8_t>(std::clamp(answer / kFixedOne, 1, UINT8_MAX));
  if (uint8_t* similarityOut = std::exchange(state.similarityOut, nullptr)) *similarityOut = state.similarity;
}

Error StopHoldingReports(Sequence& sequence) {
  CriticalSection::Guard guard(gReportLock);
  sequence.state.Clear(kInsideBand | kCompletionOwed);
  return std::exchange(sequence.completion.heldFailure, Error::kNone);
}

// Call this before the codec gets the frame, since its report may arrive on another thread before
// the call returns. A frame that is not scheduled sets the state but is not counted.
void ExpectReport(Sequence& sequence, bool isScheduled) {
  CriticalSection::Guard guard(gReportLock);
  if (isScheduled) ++sequence.queuedFrames;
  sequence.state.Set(kCodecHasWork);
}

void ExpectNoReport(Sequence& sequence) { CountFrameDone(sequence); }

bool HasQueuedFrames(const Sequence& sequence) {
  return sequence.queuedFrames > 0 || (sequence.chain.chained && HasQueuedFrames(*sequence.chain.chained));
}

void DefaultBandCompletion(Error result, uint16_t completionFlags, void* sequence) {
  // A codec may call the routine of its record late, after the sequence has gone.
  const auto id = static_cast<SequenceId>(sequence);
  if (IsOpenSequence(id)) AccountForReport(*id, result, completionFlags, true);
}

Error SignalBandComplete(SequenceId sequence, Error result, uint16_t completionFlags,
                         const CompletionRecord* completion) {
  // A codec may report a band late, after its sequence has gone.
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  // A routine other than our own is called directly below, past the record of what the sequence's
  // client has been told.
  const bool goesStraightToClient = NamesARoutine(completion) && completion->routine != DefaultBandCompletion;
  const CompletionRecord client = goesStraightToClient ? *completion : CompletionRecord{};
  const uint16_t clientFlags = completionFlags | (sequence->chain.parent ? kCompletionFromChain : 0);

  AccountForReport(*sequence, result, completionFlags, !goesStraightToClient);
  // The request is taken as it is read, so it is answered once. It is kept at the head of the
  // chain, and a report for a later member does not see it.
  const bool needsFlush = sequence->chain.flushPending.exchange(false);
  // The sequence is not touched after this, as the routine may close it.
  if (client) client.routine(result, clientFlags, client.refCon);
  return needsFlush ? Error::kCodecChainNeedsFlush : Error::kNone;
}

Error FlushSequence(SequenceId sequence) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  if (!HasWorkQueued(*sequence)) return Error::kNone;

  // Frames that another flush has yet to report cannot be waited for: this may be called from one of its reports.
  const bool mayWait = !IsBeingFlushed(*sequence);
  const Error result = DropQueuedFrames(*sequence);
  if (mayWait && HasWorkQueued(*sequence)) Drain(sequence->codecs.current, *sequence, true, Patience());
  return result;
}

Error IsSequenceBusy(SequenceId sequence) {
  return IsOpenSequence(sequence) ? static_cast<Error>(BusyAnswer(*sequence)) : Error::kBadParameter;
}

void DrainSequenceQueue(ComponentInstance codec, SequenceId sequence, bool emptyQueue) {
  if (IsOpenSequence(sequence)) Drain(codec, *sequence, emptyQueue, Patience());
}

}  // namespace hvml::compression
