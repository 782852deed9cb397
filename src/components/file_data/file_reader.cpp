/*
 * Reads movie files through a cache per open file, serves queued requests by deadline, and uses
 * idle time to read ahead in the background. All readers hang on one global list, through which
 * they find each other, lend or inherit cache memory and share a budget. A background read is
 * started by ReadAhead, signals an event when it ends, and is booked by Settle, which nearly every
 * path calls before it relies on the cache, the requests or the file position. Callers hold
 * gReaderGuard; just the deferred task takes it here.
 */
#include "components/file_data/file_reader.h"

#include <mmsystem.h>

#include "core/handles.h"
#include "core/memory/memory.h"
#include "hvml/movie_files.h"
#include "hvml/tasks.h"
#include "storage/files/file_layer.h"
#include "support/result.h"

namespace hvml::file_data {
namespace {

FileReader* gReaders = nullptr;

// The end of the file is no failure: the short count already tells of it.
bool IsFailure(Error error) { return Failed(error) && error != Error::kEndOfFile; }

Error ReadBytes(FileRefNum file, ByteSpan room, int64_t offset, int32_t& count) {
  // Keeps the read within 32-bit offsets: 100 bytes before INT32_MAX, a room of 4096 is cut to
  // 100, and beyond it nothing is read.
  count = static_cast<int32_t>(std::clamp<int64_t>(INT32_MAX - offset, 0, room.size()));
  if (count == 0) return Error::kNone;
  const Error error = ReadOpenMovieFile.KeepingError(file, &count, room.data(), static_cast<int32_t>(offset), nullptr);
  return IsFailure(error) ? error : Error::kNone;
}

// A null buffer matches all requests of the handler.
bool Matches(const ScheduledReadRequest& request, const FileDataHandler* handler, const void* buffer) {
  return request.owner == handler && (!buffer || request.buffer == buffer);
}

}  // namespace

CriticalSection gReaderGuard;

Instant Now() {
  // Starts far enough along that no deadline falls before kAtOnce.
  static Instant now = Instant{1} << 40;
  // The unsigned 32-bit difference stays right when the timer wraps: from a low word of 0xFFFFFFF0
  // to a reading of 0x10 it adds 0x20. This holds as long as calls are less than one full wrap,
  // about 49 days, apart.
  now += static_cast<DWORD>(timeGetTime() - static_cast<DWORD>(now));
  return now;
}

Error ReadUncached(FileRefNum file, Range range) {
  int32_t count;
  TRY(ReadBytes(file, {range.destination, static_cast<size_t>(range.size)}, range.offset, count));
  return count < range.size ? Error::kEndOfFile : Error::kNone;
}

FileReader::FileReader(FileRefNum file, ReadBudget& budget)
    : file_(file), budget_(budget), next_(std::exchange(gReaders, this)) {
  // The event resets itself, so the wait in Settle that succeeds also consumes the signal. If it
  // can't be created, ReadAhead does nothing and reads are made only when waited for.
  background_.ended = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

FileReader::~FileReader() {
  // Waits for a background read, which still needs the event and this object, before either goes.
  ReleaseCache();
  if (background_.ended) CloseHandle(background_.ended);
  FileReader** link = &gReaders;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
}

// The table of open movie files gives every reader of one file the same reference number.
FileReader* FileReader::Of(FileRefNum file) {
  FileReader* reader = gReaders;
  while (reader && reader->file_ != file) reader = reader->next_;
  return reader;
}

FileReader* FileReader::Join(FileRefNum file, ReadBudget& budget) {
  FileReader* reader = Of(file);
  if (!reader) reader = NewObject<FileReader>(file, budget);
  if (reader) ++reader->users_;
  return reader;
}

void FileReader::Leave(const FileDataHandler* handler) {
  Cancel(handler, nullptr);
  // May destroy this reader, so nothing may touch it afterwards.
  if (--users_ == 0) DisposeObject(this);
}

void FileReader::Invalidate(FileRefNum written) {
  for (FileReader* reader = gReaders; reader; reader = reader->next_) {
    // A read under way counts as data, since it could deliver the old bytes after the write.
    const bool holdsData = reader->background_.underWay || !reader->cache_.IsEmpty();
    if (holdsData && files::SameHostFile(reader->file_, written)) reader->FlushCache();
  }
}

void FileReader::ExpectDataRate(int64_t bytesPerSecond) {
  constexpr int64_t kFastRate = 200'000;
  // Milliseconds, from a read that was waited for, before reading ahead again.
  constexpr Instant kDelayAtFastRate = 15, kDelay = 20;
  readAheadDelay_ = bytesPerSecond > kFastRate ? kDelayAtFastRate : kDelay;
  wantedShape_ = ReadCache::ShapeForDataRate(bytesPerSecond);
  if (std::ssize(cache_.Memory()) == wantedShape_.bytes) return;

  ReleaseCache();
  for (const int32_t bytes : {wantedShape_.bytes, wantedShape_.bytes / 2}) {
    // With a limit of 1,000,000 and 700,000 in use, a wish for 400,000 is refused but its half
    // fits. The block must also stay below a quarter of the reclaimable memory. If neither size
    // passes, the reader is left without a cache.
    if (bytes > budget_.limit - budget_.inUse || 4 * bytes >= memory::GetReclaimableBytes()) continue;
    if (auto* memory = static_cast<uint8_t*>(AllocatePointerBlock(bytes))) {
      cache_ = ReadCache({memory, static_cast<size_t>(bytes)}, wantedShape_.slots);
      budget_.inUse += bytes;
      return;
    }
  }
}

void FileReader::ReleaseCache() {
  FlushCache();
  if (cache_.Memory().empty()) return;
  for (FileReader* other = gReaders; other; other = other->next_) {
    // The memory passes to a reader that has none, so the budget's count stays as it is.
    if (other != this && other->cache_.Memory().empty()) return std::swap(cache_, other->cache_);
  }
  budget_.inUse -= cache_.Memory().size();
  ReleasePointer(std::exchange(cache_, {}).Memory().data());
}

bool FileReader::EnsureCache() {
  if (!cache_.Memory().empty()) return true;

  // One that is large enough, and of those the one that has rested longest.
  const auto rank = [this](const FileReader& lender) {
    // False sorts before true: when 100,000 bytes are wanted, a cache of 128,000 wins over one of
    // 64,000 even if the smaller has rested longer.
    return std::pair(std::ssize(lender.cache_.Memory()) < wantedShape_.bytes, lender.lastRead_);
  };
  FileReader* lender = nullptr;
  for (FileReader* other = gReaders; other; other = other->next_) {
    const bool idle =
        !other->background_.underWay && std::ranges::all_of(other->requests_, &ScheduledReadRequest::IsDone);
    if (idle && !other->cache_.Memory().empty() && (!lender || rank(*other) < rank(*lender))) lender = other;
  }
  if (!lender) return false;
  std::swap(cache_, lender->cache_);
  // What the lender had read belongs to another file.
  cache_.Discard();
  return true;
}

void FileReader::FlushCache() {
  // Must come first: a read under way may still be writing into the slots and would be entered as
  // filled after the discard.
  Settle();
  cache_.Discard();
}

Error FileReader::ReadFile(ByteSpan room, int64_t offset, int32_t& count) {
  TRY(ReadBytes(file_, room, offset, count));
  position_ = offset + count;
  lastRead_ = Now();
  // A read that was waited for shows that the disk is needed; reading ahead lets the next one go first.
  readAheadFrom_ = lastRead_ + readAheadDelay_;
  return Error::kNone;
}

Error FileReader::Read(Range range) {
  Settle();
  if (cache_.Memory().empty()) return ReadUncached(file_, range);

  for (cache_.Serve(range); range.size > 0; cache_.Serve(range)) {
    int32_t count = 0;
    // With slots of 1000 bytes, 2700 bytes from offset 500 end at 3200: 2500 are read directly and
    // 200 go through a slot. A size of at least one slot ensures that the direct part is never
    // empty.
    if (range.size >= cache_.SlotSize()) {
      // Up to its last whole slot, a long read goes straight to its destination.
      const auto direct = static_cast<int32_t>(cache_.Align(range.offset + range.size) - range.offset);
      TRY(ReadFile({range.destination, static_cast<size_t>(direct)}, range.offset, count));
      if (count < direct) break;
      range.Advance(count);
    } else {
      const bool readsOn = cache_.Align(range.offset) == position_;
      const ReadCache::Claim claim = cache_.ClaimAt(range.offset, readsOn);
      TRY(ReadFile(claim.room, claim.offset, count));
      cache_.Filled(claim, count);
      // Other requests may want bytes of this slot, and a later claim may reuse it.
      ServeRequests();
      // The file ended before the wanted offset; without this the loop would claim the same slot
      // forever.
      if (claim.offset + count <= range.offset) break;
    }
  }
  return range.size > 0 ? Error::kEndOfFile : Error::kNone;
}

void FileReader::ServeRequests() {
  for (ScheduledReadRequest& request : requests_) {
    // The request being read keeps its rest unchanged, because Settle advances it by what the I/O
    // thread has written.
    if (!request.beingRead) cache_.Serve(request.rest);
  }
}

bool FileReader::Queue(const ScheduledReadRequest& request) {
  // A request with a deadline also lifts a suspension left by an earlier failure or short read.
  suspended_ = request.deadline == kNever;
  if (suspended_) FlushCache();
  Settle(0);
  if (!requests_.Push(request)) return false;
  cache_.Serve(requests_.back().rest);
  ReadAhead();
  return true;
}

Instant FileReader::LatestStart(const ScheduledReadRequest& request) const {
  // These two are marks, not times, and must not be shifted by a lead.
  if (request.deadline == kNever || request.deadline == kAtOnce) return request.deadline;

  // The time to allow for getting there, and for the transfer.
  constexpr int kBackwardSeek = 350, kForwardSeek = 300, kNoSeek = 50;
  constexpr int kBytesPerMillisecond = 300;
  const int64_t distance = request.rest.offset - position_;
  const int64_t cacheBytes = cache_.Memory().size();
  // For 30,000 bytes far ahead and a deadline of 10,000, reading must start by 9,600: 300 for the
  // seek and 100 for the transfer.
  const int lead = distance < -cacheBytes ? kBackwardSeek : distance < 2 * cacheBytes ? kNoSeek : kForwardSeek;
  return request.deadline - lead - request.rest.size / kBytesPerMillisecond;
}

ScheduledReadRequest* FileReader::MostUrgent(Instant now) {
  // Equal start times, as among requests due at once, are settled by file offset, so that they are
  // read in file order.
  const auto rank = [this](const ScheduledReadRequest& r) { return std::pair(LatestStart(r), r.fileOffset); };
  ScheduledReadRequest* urgent = nullptr;
  for (ScheduledReadRequest& request : requests_) {
    if (request.IsDone() || LatestStart(request) > now) continue;
    if (!urgent || rank(request) < rank(*urgent)) urgent = &request;
  }
  return urgent;
}

void FileReader::Service() {
  Settle(0);
  while (ScheduledReadRequest* request = MostUrgent(Now())) {
    // The chosen request may be the one being read in the background, so its rest can be taken
    // only after that read is booked.
    Settle();
    // Emptying the rest first marks the request as done even if the read fails; otherwise the loop
    // would choose it again without end.
    request->outcome = Read(std::exchange(request->rest, {}));
  }
  ReadAhead();
}

bool FileReader::Hasten(const FileDataHandler* handler, const void* buffer) {
  bool found = false;
  int64_t heldUpTo = -1;
  for (ScheduledReadRequest& request : requests_) {
    if (buffer && !Matches(request, handler, buffer)) continue;
    found = true;
    if (!buffer && request.scheduleTime < 0) continue;
    if (request.deadline == kNever) heldUpTo = std::max(heldUpTo, request.rest.offset + request.rest.size);
    request.deadline = kAtOnce;
  }
  if (heldUpTo < 0) return found;

  // Requests are held so that they can be read in one sweep: take along what lies before, and what follows closely.
  const int64_t closely = cache_.Memory().empty() ? 0 : cache_.SlotSize();
  // Each request taken along can move the limit: with 5000 reached and 1000 allowed between, one
  // of 1000 bytes at 5800 extends it to 6800, which brings in another at 7500. Hence the passes
  // repeat until one adds nothing.
  for (bool extended = true; std::exchange(extended, false);) {
    for (ScheduledReadRequest& request : requests_) {
      if (request.deadline == kAtOnce || request.fileOffset > heldUpTo + closely) continue;
      request.deadline = kAtOnce;
      heldUpTo = std::max(heldUpTo, request.rest.offset + request.rest.size);
      extended = true;
    }
  }
  suspended_ = false;
  return true;
}

bool FileReader::Cancel(const FileDataHandler* handler, const void* buffer) {
  // The I/O thread may be writing into a buffer that the caller is about to give up, and Settle
  // expects the request being read to be still in the list.
  Settle();
  const auto cancelled = std::ranges::remove_if(requests_, [=](const auto& r) { return Matches(r, handler, buffer); });
  requests_.Truncate(requests_.size() - cancelled.size());
  return !cancelled.empty();
}

std::optional<ScheduledReadRequest> FileReader::TakeDone() {
  const auto done = std::ranges::find_if(requests_, &ScheduledReadRequest::IsDone);
  if (done == requests_.end()) return std::nullopt;
  const ScheduledReadRequest request = *done;
  requests_.Erase(done - requests_.begin());
  return request;
}

ScheduledReadRequest* FileReader::NextToReadAhead() {
  // Counts from the start of the slot the position lies in; requests before that are left to their
  // deadlines.
  const int64_t from = cache_.Align(position_);
  ScheduledReadRequest* nearest = nullptr;
  for (ScheduledReadRequest& request : requests_) {
    if (request.IsDone() || request.rest.offset < from) continue;
    if (!nearest || request.rest.offset < nearest->rest.offset) nearest = &request;
  }
  return nearest && (playing_ || nearest->rest.offset - from < std::ssize(cache_.Memory())) ? nearest : nullptr;
}

void FileReader::ReadAhead() {
  if (suspended_ || background_.underWay || !background_.ended || cache_.Memory().empty()) return;
  ScheduledReadRequest* request = NextToReadAhead();
  if (!request || Now() < readAheadFrom_) return;

  const Range& rest = request->rest;
  ByteSpan room;
  int64_t offset = rest.offset;
  if (rest.size >= cache_.SlotSize()) {
    room = {rest.destination, static_cast<size_t>(cache_.Align(offset + rest.size) - offset)};
  } else {
    background_.claim = cache_.ClaimAt(offset, true);
    room = background_.claim->room;
    offset = background_.claim->offset;
  }

  background_.block = {.completion = OnBackgroundReadEnded, .result = kTransferInProgress};
  int32_t count = background_.wanted = static_cast<int32_t>(room.size());
  const bool fits = offset + count <= INT32_MAX;
  if (fits && !Failed(ReadOpenMovieFile.KeepingError(file_, &count, room.data(), offset, &background_.block))) {
    background_.underWay = true;
    // With a claim the bytes land in the cache, and the request is served from there once the read
    // is settled.
    request->beingRead = !background_.claim;
    lastRead_ = Now();
  } else {
    // The request's own read, when it is due, will meet the same failure and report it.
    background_.claim.reset();
    // Should the failed start have set the event, the signal must not pass for the end of a later
    // read.
    ResetEvent(background_.ended);
    suspended_ = true;
  }
}

// The cast relies on the block being the first member of BackgroundRead.
void FileReader::OnBackgroundReadEnded(FileParamBlock* block) {
  static DeferredTask task = {.routine = ContinueInBackground};
  // The reader may be gone as soon as the event is set, so the task belongs to no reader and visits them all.
  SetEvent(reinterpret_cast<BackgroundRead*>(block)->ended);
  QueueDeferredTask(&task);
}

void FileReader::ContinueInBackground(void*) {
  CriticalSection::Guard guard(gReaderGuard);
  for (FileReader* reader = gReaders; reader; reader = reader->next_) {
    reader->Settle(0);
    reader->ReadAhead();
  }
}

void FileReader::Settle(DWORD patience) {
  // A patience of 0 merely looks whether the read has ended; the default waits for it.
  if (!background_.underWay || WaitForSingleObject(background_.ended, patience) != WAIT_OBJECT_0) return;
  background_.underWay = false;

  const FileParamBlock& block = background_.block;
  const int32_t count = IsFailure(block.result) ? 0 : block.io.actualCount;
  if (const auto claim = std::exchange(background_.claim, std::nullopt)) {
    cache_.Filled(*claim, count);
    position_ = claim->offset + count;
  } else {
    // A read without a claim always has its request marked, so the search finds one.
    ScheduledReadRequest& request = *std::ranges::find_if(requests_, &ScheduledReadRequest::beingRead);
    const ByteView bytes(request.rest.destination, count);
    const int64_t offset = request.rest.offset;
    request.beingRead = false;
    request.rest.Advance(count);
    // Requests that overlap the bytes just read copy them from this buffer, as they never passed
    // through the cache.
    for (ScheduledReadRequest& other : requests_) other.rest.TakeFrom(bytes, offset);
    position_ = offset + count;
  }
  ServeRequests();
  // After a failure, or at the end of the file, trying again would only spin.
  if (count < background_.wanted) suspended_ = true;
}

}  // namespace hvml::file_data
