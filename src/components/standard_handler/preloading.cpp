/*
 * Brings ranges of chunks into the cache ahead of playing, and keeps, locks, finishes or purges
 * chunks that are there. PreloadRange turns a time range into chunks, widens the range remembered
 * in the handler, and then either schedules reads or applies an operation to all that is
 * remembered. LoadChunksWithFlags carries out such operations by running one RangeOperation over
 * the cached chunks. ReleasePreload ends the preload and forgets the range. The steps call each
 * other through the target, so that derived handlers can take part.
 */
#include "components/standard_handler/preloading.h"

#include "components/common/ask_target.h"
#include "components/standard_handler/chunk_loading.h"
#include "components/standard_handler/data_references.h"
#include "hvml/movie_files.h"
#include "support/checked.h"

namespace hvml::standard_handler {
namespace {

Result<ChunkRange> ClampRange(const Handler& handler, int32_t first, int32_t last) {
  const int32_t count = TRY(handler.Table())->layout.ChunkCount();
  first = std::max(first, 1);
  // With ten chunks, 0 to 5 becomes 1 to 5, and 7 to 4 becomes 7 to 7. A first chunk of 12 gives
  // 12 to 10, an empty range over which the callers' loops do not run.
  return ChunkRange{first, last == kLastChunk ? count : std::min(std::max(last, first), count)};
}

/// One call of LoadChunksWithFlags.
class RangeOperation {
 public:
  RangeOperation(Handler& handler, uint16_t flags, ChunkCancelledRoutine* cancelled, void* refCon)
      : handler_(handler), flags_(WithImplications(flags)), cancelled_(cancelled), refCon_(refCon) {}

  /// The first error of a read that was to be finished and ended without filling its buffer.
  Error Outcome() const { return outcome_; }

  void Apply(int32_t chunk, Handle buffer) {
    if (Has(kChunksFinishReads)) {
      if (IsPending(buffer)) FinishRead(chunk, nullptr, false);
      // Unless it also purges, an operation that finishes reads goes on only with chunks that
      // LoadChunkRange has marked. Chunks read for other reasons stay as they are.
      if (!HoldsData(buffer) || !(Has(kChunksPurge) || ChunkHeaderOf(buffer).marks & kChunkRangeLoaded)) return;
    }
    // A pending read is cancelled if exactly one of the two flags is set. A release with a purge
    // implies both, so it cancels nothing.
    const bool cancels = Has(kChunksPurge) != Has(kChunksMakePurgeable) && IsPending(buffer);
    if (cancels) {
      const bool wasUnderWay = FinishRead(chunk, ChunkBytesOf(handler_, buffer), true);
      if (cancelled_) cancelled_(chunk, refCon_);
      // Cancelling or the caller's routine may have emptied the buffer, so it is tested again
      // before its header is read.
      if (!HoldsData(buffer)) return;
      // Nothing was left to cancel, so the read has failed. Reading again tells how, and ends its buffer.
      if (!wasUnderWay && Has(kChunksFinishReads)) return ReadAgain(chunk);
    }

    // Copied before ChangeState, which may unlock the buffer or make it purgeable. The buffer is
    // then tested again, since its contents may be gone.
    const uint8_t marks = ChunkHeaderOf(buffer).marks;
    ChangeState(buffer, StaysUnpurgeable(marks));
    if (IsSparedFromPurging(marks) || !HoldsData(buffer)) return;
    if (cancels) {
      // Left as it is, it would pass for a pending read for ever.
      media_handler::ReleaseChunkHandle(handler_.target, buffer);
    } else if (Has(kChunksPurge)) {
      Purge(buffer);
    }
  }

 private:
  // Keeping overrides purging: kChunksKeep with kChunksPurge ends as kChunksKeep with
  // kChunksMakeUnpurgeable. Releasing implies making purgeable, even if the caller also asked for
  // the opposite.
  static uint16_t WithImplications(uint16_t flags) {
    if (flags & kChunksKeep) flags = (flags | kChunksMakeUnpurgeable) & ~(kChunksPurge | kChunksMakePurgeable);
    if (flags & kChunksRelease) flags = (flags | kChunksMakePurgeable) & ~kChunksMakeUnpurgeable;
    // Purge does its own unlocking, and only after a failed attempt with kChunksForce set, so a
    // plain unlock must not come before it.
    if (flags & kChunksPurge) flags &= ~kChunksUnlock;
    return flags;
  }

  // True if at least one of the given flags is set, not just if all are.
  bool Has(int anyOf) const { return flags_ & anyOf; }

  /// Only an operation that decides about keeping may touch a kept buffer.
  bool IsSparedFromPurging(uint8_t marks) const {
    return marks & kChunkInUse || (marks & kChunkKept && !Has(kChunksKeep | kChunksRelease));
  }

  /// A kept buffer stays unpurgeable unless the operation decides about keeping, and then the derived handler's mark
  /// holds it instead. That mark alone does not: ending a preload leaves every chunk that it read purgeable.
  bool StaysUnpurgeable(uint8_t marks) const {
    return marks & (Has(kChunksKeep | kChunksRelease) ? kChunkInUse : kChunkKept);
  }

  /// Whether the data handler had a read to finish.
  bool FinishRead(int32_t chunk, void* bytes, bool cancel) const {
    const Result<ComponentInstance> source = DataHandlerOfChunk(handler_, chunk);
    // The data handler answers kBadParameter when it has no such read. Other errors still mean
    // that there was one, while a chunk without a data handler counts as having none.
    return source && data_handler::FinishRead(*source, bytes, cancel) != Error::kBadParameter;
  }

  void ReadAgain(int32_t chunk) {
    Handle buffer = nullptr;
    const Result<int32_t> found =
        ask::ChunkStatus(media_handler::ScheduleChunkRead(handler_.target, chunk, &buffer, nullptr, nullptr));
    if (!found) {
      // Later errors do not replace the first one, which is what Outcome reports.
      if (!Failed(outcome_)) outcome_ = found.error();
    } else if (HoldsData(buffer)) {
      // The chunk has a buffer after all, so it goes through the whole operation again.
      Apply(chunk, buffer);
    }
  }

  void ChangeState(Handle buffer, bool staysUnpurgeable) const {
    uint8_t& marks = ChunkHeaderOf(buffer).marks;
    // Within each pair of opposites the undoing step runs first, so if both flags are set the
    // chunk ends up kept, unpurgeable or locked.
    if (Has(kChunksClearCounted)) marks &= ~kChunkCounted;
    if (Has(kChunksRelease)) marks &= ~kChunkKept;
    if (Has(kChunksKeep)) marks |= kChunkKept;

    if (Has(kChunksMakePurgeable) && !Has(kChunksPurge) && !staysUnpurgeable) MarkHandlePurgeable(buffer);
    if (Has(kChunksMakeUnpurgeable)) MarkHandleUnpurgeable(buffer);
    if (Has(kChunksUnlock)) media_handler::UnlockChunkHandle(handler_.target, buffer);
    if (Has(kChunksLock)) LockHandle(buffer);
  }

  void Purge(Handle buffer) const {
    // With both flags set, ChangeState has not marked the buffer purgeable, so only one that
    // already was is purged.
    if (Has(kChunksMakePurgeable) && !(GetHandleState(buffer) & kHandlePurgeable)) return;
    // A lock can make the first attempt fail. With kChunksForce the buffer is unlocked and purged
    // once more.
    if (!Failed(media_handler::PurgeChunkHandle(handler_.target, buffer)) || !Has(kChunksForce)) return;
    media_handler::UnlockChunkHandle(handler_.target, buffer);
    media_handler::PurgeChunkHandle(handler_.target, buffer);
  }

  Handler& handler_;
  uint16_t flags_;
  ChunkCancelledRoutine* cancelled_;
  void* refCon_;
  Error outcome_ = Error::kNone;
};

/// The chunks that it takes to play a range of time, from the sync sample before it on.
Result<ChunkRange> ChunksToPlay(const Handler& handler, int32_t time, int32_t duration) {
  const int32_t start = TRY(ask::Target<int32_t>(handler, media_handler::GetSyncSampleTime, time));
  const int32_t first = TRY(ask::ChunkAt(handler, start)).chunk;
  // An empty range that begins on a sync sample needs no more than the chunk holding that sample.
  if (duration == 0 && start == time) return ChunkRange{first, first};

  // The end is exclusive, so time 100 with duration 50 ends at 149. The sum is made in 64 bits and
  // clamped, so a very long duration cannot wrap.
  const int32_t lastTime = Saturate<int32_t>(int64_t{time} + duration - 1);
  Result<ChunkRecord> last = ask::ChunkAt(handler, lastTime);
  // A range may reach past the end of the media, and then the last unit of the media stands in for
  // its end.
  if (!last && lastTime >= handler.duration) last = ask::ChunkAt(handler, WrappingSubtract(handler.duration, 1));
  return ChunkRange{first, std::max(first, TRY(last).chunk)};
}

Error ApplyToPreloaded(Handler& handler, uint16_t flags) {
  const auto [first, last] = handler.preloaded;
  return media_handler::LoadChunksWithFlags(handler.target, first, last, flags, nullptr, nullptr);
}

Error PreloadOnce(Handler& handler, int32_t time, int32_t duration, uint32_t flags) {
  const ChunkRange chunks = TRY(ChunksToPlay(handler, time, duration));
  ChunkRange& preloaded = handler.preloaded;
  // Chunks count from 1, so a first of 0 means that nothing is remembered yet. The memory is one
  // span: after 3 to 5 and 9 to 12 it is 3 to 12, with the chunks between included.
  if (preloaded.first == 0 || chunks.first < preloaded.first) preloaded.first = chunks.first;
  preloaded.last = std::max(preloaded.last, chunks.last);

  // The flags that choose the range are masked out, and the low eight bits of the rest decide the
  // action. Nothing, or keeping alone, means reading.
  const auto action = static_cast<uint8_t>(flags & ~(kPreloadThisRange | kPreloadNextRange));
  if (action == 0 || action == kPreloadKeep) {
    const ReadScheduleRecord schedule = {0, kHoldRead, handler.timeBase, 0, 0, 0};
    TRY(media_handler::LoadChunkRange(handler.target, chunks.first, chunks.last, &schedule));
    // Keeping comes after the reads are scheduled, because LoadChunksWithFlags passes over chunks
    // without a buffer in the cache.
    return action == kPreloadKeep ? ApplyToPreloaded(handler, kChunksKeep) : Error::kNone;
  }
  // Tested before purging, so if both are asked for, the chunks are released and not purged.
  if (action & kPreloadRelease) return ApplyToPreloaded(handler, kChunksRelease);
  if (action & kPreloadPurge) return ApplyToPreloaded(handler, kChunksRelease | kChunksPurge);
  return Error::kNone;
}

}  // namespace

Error LoadChunkRange(Handler& handler, int32_t first, int32_t last, const ReadScheduleRecord* schedule) {
  const ChunkRange range = TRY(ClampRange(handler, first, last));
  for (int32_t chunk = range.first; chunk <= range.last; ++chunk) {
    Handle buffer = nullptr;
    int32_t size = 0;
    const int32_t found =
        TRY(ask::ChunkStatus(media_handler::ScheduleChunkRead(handler.target, chunk, &buffer, &size, schedule)));
    if (!HoldsData(buffer)) continue;

    uint8_t& marks = ChunkHeaderOf(buffer).marks;
    // The pass that makes a buffer marks it as loaded for a range. A later pass that finds the
    // chunk adds its size to the movie's progress, once, until kChunksClearCounted removes the
    // mark.
    if (found == kChunkBufferMade) {
      marks |= kChunkRangeLoaded;
    } else if (handler.countsProgress && !(marks & kChunkCounted)) {
      marks |= kChunkCounted;
      AdvanceMovieProgress.KeepingError(handler.movie, size);
    }
  }
  return Error::kNone;
}

Error LoadChunksWithFlags(Handler& handler, int32_t first, int32_t last, uint16_t flags,
                          ChunkCancelledRoutine* cancelled, void* refCon) {
  if (!handler.cache) return Error::kBadChunkCache;
  const ChunkRange range = TRY(ClampRange(handler, first, last));
  RangeOperation operation(handler, flags, cancelled, refCon);
  for (int32_t chunk = range.first; chunk <= range.last; ++chunk) {
    // A chunk that has no data in the cache is passed over and not read.
    if (const Handle buffer = handler.cache.Get()->Peek(chunk); HoldsData(buffer)) operation.Apply(chunk, buffer);
  }
  return operation.Outcome();
}

Error PreloadRange(Handler& handler, int32_t time, int32_t duration, uint32_t flags) {
  handler.countsProgress = !(flags & kPreloadWithoutProgress);
  if (flags & kPreloadCountAgain) {
    // Clears the counted marks on all cached chunks, so that those loaded earlier add to the
    // progress again.
    TRY(media_handler::LoadChunksWithFlags(handler.target, 1, kLastChunk, kChunksClearCounted, nullptr, nullptr));
  }
  // If neither range flag is given, this range is meant.
  if (flags & kPreloadThisRange || !(flags & kPreloadNextRange)) TRY(PreloadOnce(handler, time, duration, flags));
  // The next range has the same length and begins where this one ends: time 100 with duration 50
  // is followed by 150 to 199.
  if (flags & kPreloadNextRange)
    TRY(PreloadOnce(handler, Saturate<int32_t>(int64_t{time} + duration), duration, flags));
  return Error::kNone;
}

Error ReleasePreload(Handler& handler) {
  // Pending reads are finished first. As there is no purge, the chunks become purgeable and
  // unlocked but are not thrown out here.
  const Error error = ApplyToPreloaded(handler, kChunksFinishReads | kChunksMakePurgeable | kChunksUnlock);
  // Cleared after the operation has used it, and on failure too, so that the next preload begins
  // with an empty range.
  handler.preloaded = {};
  handler.countsProgress = false;
  return error;
}

}  // namespace hvml::standard_handler
