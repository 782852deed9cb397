// Immediate and scheduled reads. A completion routine always runs on a host's thread, inside one of these calls.
#include "components/file_data/handler.h"
#include "components/outputs.h"
#include "hvml/movie_files.h"

namespace hvml::file_data {
namespace {

using Guard = CriticalSection::Guard;

/// Takes the file rather than its reader, because a routine may close the handler that it was called through.
void CompleteDoneRequests(FileRefNum file) {
  Guard guard(gReaderGuard);
  // The reader is looked up anew on each pass, because the routine that just ran may have closed
  // the last handler that used it.
  while (FileReader* reader = FileReader::Of(file)) {
    const std::optional<ScheduledReadRequest> request = reader->TakeDone();
    if (!request) return;
    // The routine runs without the lock, so it may call back into a handler. The request was
    // already taken out as a copy, so nothing here points into the reader meanwhile.
    CriticalSection::Unguard unguard(gReaderGuard);
    if (request->completion) request->completion(request->buffer, request->refCon, request->outcome);
  }
}

/// The most that the file's handlers will read at any one moment, going by their hints.
int64_t ExpectedDataRate(const FileDataHandler& handler) {
  const Buffer<FileDataHandler*>& handlers = handler.shared->handlers;
  int64_t peak = 0;
  for (const FileDataHandler* one : handlers) {
    if (one->reader != handler.reader) continue;
    int64_t sum = 0;
    for (const FileDataHandler* other : handlers) {
      const auto covers = [&](int32_t time) { return time >= other->hints.start && time <= other->hints.end; };
      // Testing only the ends of `one` is enough because each handler takes its turn. With A at 0
      // to 100 and B at 20 to 30, B covers neither end of A, but A covers both ends of B, so the
      // turn of B adds up both rates.
      const bool overlaps = other == one || covers(one->hints.start) || covers(one->hints.end);
      if (other->reader == handler.reader && overlaps) sum += other->hints.bytesPerSecond;
    }
    peak = std::max(peak, sum);
  }
  return peak;
}

Instant DeadlineOf(const FileDataHandler& handler, TimeRecord time) {
  constexpr TimeScale kMilliseconds = 1000;
  const TimeBase realTime = handler.shared->realTime;
  TimeRecord now;
  ReadTimeBaseTime.KeepingError(realTime, kMilliseconds, &now);
  ConvertTimeAcrossBases.KeepingError(&time, realTime);
  RescaleTimeValue.KeepingError(&time, kMilliseconds);
  // The distance from now is measured on the shared time base and then moved onto the clock of
  // Now(). If the time converts to 5400 while the base reads 5000, the deadline is 400 ms ahead.
  // The clamp limits the distance to INT32_MAX either way.
  return Now() + std::clamp<int64_t>(time.value, now.value - INT32_MAX, now.value + INT32_MAX) - now.value;
}

void OnRateChange(TimeCallback callback, Word refCon);

void WatchRate(FileDataHandler& handler) {
  const TimeBase base = GetTimeCallbackTimeBase.KeepingError(handler.rateChange);
  // This runs at first use and again from within OnRateChange, which thereby schedules the
  // callback for the next change.
  ScheduleTimeCallback.KeepingError(handler.rateChange, OnRateChange, ToWords(&handler), kTriggerRateChange, 0, 0);
  Guard guard(gReaderGuard);
  handler.reader->SetPlaying(GetTimeBaseEffectiveRate.KeepingError(base) != 0);
}

/// Gives the handler's requests the deadlines that the new rate implies. Starting to play releases held ones.
void OnRateChange(TimeCallback callback, Word refCon) {
  constexpr Instant kWhileStopped = 0x400000;
  FileDataHandler& handler = *FromWords<FileDataHandler*>(refCon);
  const bool stopped = GetTimeBaseRate.KeepingError(GetTimeCallbackTimeBase.KeepingError(callback)) == 0;
  WatchRate(handler);

  Guard guard(gReaderGuard);
  for (ScheduledReadRequest& request : handler.reader->Requests()) {
    if (request.owner != &handler) continue;
    // A negative time marks a held request, and its magnitude is the real time: -600 becomes 600
    // once the base runs. The lower bound matters because the smallest int64_t has no positive
    // counterpart.
    if (!stopped && request.scheduleTime < 0) request.scheduleTime = -std::max(request.scheduleTime, -INT64_MAX);
    // A request does not keep its own scale and base, so the ones last noted by FollowSchedule
    // apply to all requests of the handler.
    const TimeRecord time = {request.scheduleTime, handler.scheduleScale, handler.scheduleBase};
    request.deadline = stopped ? Now() + kWhileStopped : DeadlineOf(handler, time);
  }
}

void FollowSchedule(FileDataHandler& handler, const ReadScheduleRecord& schedule) {
  if (schedule.scale > 0) {
    handler.scheduleScale = schedule.scale;
    handler.scheduleBase = schedule.timeBase;
  }
  // One callback serves the handler until CloseForReading disposes of it. If it could not be made,
  // the next queued read tries again.
  if (handler.rateChange || !schedule.timeBase) return;
  handler.rateChange = MakeTimeCallback.KeepingError(schedule.timeBase, kCallbackAtRate);
  if (handler.rateChange) WatchRate(handler);
}

/// False when the request cannot wait, or has no cache to wait for.
Result<bool> TryToQueue(FileDataHandler& handler, ScheduledReadRequest request, const ReadScheduleRecord& schedule) {
  {
    Guard guard(gReaderGuard);
    const bool held = schedule.scale == kHoldRead || schedule.time < 0;
    request.scheduleTime = schedule.time;
    request.deadline = held ? kNever : DeadlineOf(handler, {schedule.time, schedule.scale, schedule.timeBase});
    // A deadline that has already passed gains nothing from waiting, so the caller reads at once.
    // The lock ends with this block, since FollowSchedule takes it itself where it needs it.
    if (request.deadline < Now() || !handler.reader->EnsureCache()) return false;
  }
  FollowSchedule(handler, schedule);
  Guard guard(gReaderGuard);
  if (!handler.reader->Queue(request)) return Error::kOutOfMemory;
  return true;
}

Error ReadNow(FileDataHandler& handler, const Range& range) {
  if (!handler.reader) return ReadUncached(handler.readFile, range);
  Guard guard(gReaderGuard);
  // Queued requests get their turn before this read.
  handler.reader->Service();
  return handler.reader->Read(range);
}

}  // namespace

Error FileDataHandler::OpenForReading() {
  // Every read passes through here, so an open file must be a plain success.
  if (readFile) return Error::kNone;
  if (!alias) return Error::kNoDataReference;
  FileRefNum file = 0;
  TRY(OpenMovieFileCore.KeepingError(alias.Get(), kPermissionRead, &file, 0));
  readFile = file;

  Guard guard(gReaderGuard);
  reader = FileReader::Join(readFile, shared->budget);
  // This must follow the assignment of `reader`: the rate is summed over handlers with the same
  // reader, and this one has to be among them.
  if (reader) reader->ExpectDataRate(ExpectedDataRate(*this));
  return Error::kNone;
}

Error FileDataHandler::CloseForReading() {
  // The callback goes first, because OnRateChange uses `reader` without checking it. The reader is
  // left next, while the file is still open.
  if (rateChange) DisposeTimeCallback.KeepingError(std::exchange(rateChange, nullptr));
  if (reader) {
    Guard guard(gReaderGuard);
    std::exchange(reader, nullptr)->Leave(this);
  }
  if (readFile) CloseMovieFileCore.KeepingError(std::exchange(readFile, 0));
  return Error::kNone;
}

Error FileDataHandler::ReadAt(Handle into, int32_t offsetInHandle, int32_t offset, int32_t size) {
  // The lock keeps the block in place while a raw pointer into it is used. That suffices because a
  // read without a schedule is never queued, so it is over before the lock ends.
  HandleLock lock(into);
  return ScheduleRead(TRY(BytesWithin(into, offsetInHandle, size)), offset, size, nullptr, nullptr, nullptr);
}

Error FileDataHandler::ScheduleRead(void* buffer, int32_t offset, int32_t size, void* refCon,
                                    const ReadScheduleRecord* schedule, DataCompletionRoutine* completion) {
  // A stored chunk table can give negative values; answering 0 would leave the caller waiting for bytes.
  if (offset < 0 || size < 0 || (!buffer && size > 0)) return Error::kBadParameter;
  TRY(OpenForReading());

  const ScheduledReadRequest request = {.owner = this,
                                        .buffer = buffer,
                                        .fileOffset = offset,
                                        .rest = {static_cast<uint8_t*>(buffer), offset, size},
                                        .completion = completion,
                                        .refCon = refCon};
  const bool queued = schedule && reader && TRY(TryToQueue(*this, request, *schedule));
  const Error outcome = queued ? Error::kNone : ReadNow(*this, request.rest);
  CompleteDoneRequests(readFile);
  // A routine run by the line above may have closed this handler, so from there on only locals and
  // parameters are used. A queued request gets its completion from CompleteDoneRequests instead.
  if (!queued && completion) completion(buffer, refCon, outcome);
  return outcome;
}

Error FileDataHandler::FinishRead(void* buffer, bool cancel) {
  if (!reader) return Error::kNone;
  {
    Guard guard(gReaderGuard);
    // False means that the reader did not accept the buffer as one of this handler's requests.
    // Otherwise the service call below, made without the lock, delivers the completions.
    if (!(cancel ? reader->Cancel(this, buffer) : reader->Hasten(this, buffer))) return Error::kBadParameter;
  }
  return ServiceRequests();
}

Error FileDataHandler::ServiceRequests() {
  if (!reader) return Error::kNone;
  {
    Guard guard(gReaderGuard);
    reader->Service();
  }
  CompleteDoneRequests(readFile);
  return Error::kNone;
}

Error FileDataHandler::FlushCache() {
  Guard guard(gReaderGuard);
  if (reader) reader->FlushCache();
  return Error::kNone;
}

Error FileDataHandler::SetPlaybackHints(uint32_t, int32_t start, int32_t end, int32_t bytesPerSecond) {
  // Hints are kept even without a reader, and OpenForReading then takes them into account.
  hints = {start, end, bytesPerSecond};
  Guard guard(gReaderGuard);
  if (reader) reader->ExpectDataRate(ExpectedDataRate(*this));
  return Error::kNone;
}

Error FileDataHandler::SetReadBudget(int32_t bytes) {
  // The budget belongs to the shared record, so this changes it for all instances. A negative
  // value counts as 0.
  shared->budget.limit = std::max(bytes, 0);
  return Error::kNone;
}

Error FileDataHandler::GetReadBudget(int32_t* bytes) const {
  Deliver(bytes, shared->budget.limit);
  return Error::kNone;
}

}  // namespace hvml::file_data
