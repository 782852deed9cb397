/*
 * Brings the data of chunks into buffers of the cache and lets them go again. ScheduleChunkRead
 * asks for the chunk's place and for a buffer, then starts a read, waits for one under way or
 * finds the data there. In a buffer, a header of chunkReading.headerSize bytes comes before the
 * chunk's own bytes and tells whether they have been read. Steps that go through handler.target
 * can be replaced by a derived handler. The int32_t answers carry either a chunk status or a
 * widened error.
 */
#include "components/standard_handler/chunk_loading.h"

#include "components/common/ask_target.h"
#include "components/standard_handler/data_references.h"
#include "support/byte_reader.h"
#include "support/checked.h"

namespace hvml::standard_handler {
namespace {

// The buffer must hold data, as the marks lie in it. HoldsUnprotectedData tests that first.
bool IsProtected(Handle buffer) { return ChunkHeaderOf(buffer).marks & (kChunkInUse | kChunkKept); }
bool HoldsUnprotectedData(Handle buffer) { return HoldsData(buffer) && !IsProtected(buffer); }

int32_t Answer(const Result<int32_t>& result) { return result ? *result : Widen(result.error()); }

/// Ends the reads of a chain that has no completion routine of its own.
void NoteChunkRead(void* data, void* refCon, Error outcome) {
  // StartRead passes the handler as refCon whenever it chooses this routine. The data pointer is
  // just past the header, so going back by the header's size finds it.
  const int32_t headerSize = static_cast<const Handler*>(refCon)->chunkReading.headerSize;
  auto* header = reinterpret_cast<ChunkBufferHeader*>(static_cast<uint8_t*>(data) - headerSize);
  header->state = Failed(outcome) ? kChunkNotRead : kChunkRead;
}

void CancelAllReads(Handler& handler) {
  for (int32_t index = 1; HasReference(handler, index); ++index) {
    const DataReference& entry = EntryAt(handler, index);
    if (entry.openForReading) data_handler::FinishRead(entry.handler, nullptr, true);
  }
}

Result<int32_t> ProvideBuffer(Handler& handler, int32_t chunk, Handle& buffer, int32_t size) {
  if (!handler.cache) return Error::kBadChunkCache;
  ChunkCache& cache = *handler.cache.Get();
  const int32_t headerSize = handler.chunkReading.headerSize;
  // The sum could exceed 32 bits for a size close to the limit. It is then refused as a bad
  // parameter.
  const std::optional<int32_t> total = CheckedAdd<int32_t>(headerSize, size);
  if (chunk < 1 || chunk > cache.ChunkCount() || size < 0 || !total) return Error::kBadParameter;

  buffer = TRY(cache.Acquire(chunk));
  // Data that is present is answered as it is, without comparing its length with size.
  if (HoldsData(buffer)) return IsPending(buffer) ? kChunkPending : kChunkLoaded;
  // A size of 0 merely asks what is there: no memory is taken for data. CopySampleBytes relies on
  // this.
  if (size == 0) return kChunkBufferMade;

  // If no data handler is found the check is skipped, and the missing handler is reported when a
  // read is started.
  if (const Result<ComponentInstance> source = DataHandlerOfChunk(handler, chunk)) {
    TRY(CheckSizeAgainstData(*source, size));
  }
  ReplaceHandleBlock(buffer, *total);
  TRY(GetMemoryError());
  // Just the header is cleared. The bytes after it mean nothing until the read has ended.
  std::memset(buffer.Data(), 0, headerSize);
  ChunkHeaderOf(buffer).chunk = chunk;
  return kChunkBufferMade;
}

Error StartRead(Handler& handler, int32_t chunk, Handle buffer, int32_t offset, int32_t size,
                const ReadScheduleRecord* schedule) {
  // The read writes to an address inside the buffer, which must not move meanwhile.
  LockHandle(buffer);
  const ComponentInstance source = TRY(DataHandlerOfChunk(handler, chunk));
  ChunkReading reading = handler.chunkReading;
  // Works on a copy, so the handler's settings keep saying that there is no routine. The header
  // size is carried over because NoteChunkRead and ChunkBytesOf must agree on it.
  if (!reading.completion) reading = {reading.headerSize, NoteChunkRead, &handler};

  if (size > 0) {
    TRY(data_handler::ScheduleRead(source, ChunkBytesOf(handler, buffer), offset, size, reading.refCon, schedule,
                                   reading.completion));
  } else {
    TRY(CheckPlaceInData(source, offset));
    // There is nothing to read, but the routine still has to run, or the chunk would stay pending.
    reading.completion(ChunkBytesOf(handler, buffer), reading.refCon, Error::kNone);
  }
  // Without a schedule the read is over by now. With one it may still be writing, so the buffer
  // stays locked.
  if (!schedule) UnlockHandle(buffer);
  return Error::kNone;
}

/// However a derived handler has marked it, a buffer whose read never started must not pass for a pending one.
void DiscardBuffer(Handler& handler, Handle buffer) {
  // Marks would make the release below treat the buffer as protected and keep it.
  if (HoldsData(buffer)) ChunkHeaderOf(buffer).marks = 0;
  media_handler::ReleaseChunkHandle(handler.target, buffer);
}

Result<int32_t> ReadChunk(Handler& handler, int32_t chunk, Handle& buffer, int32_t& size,
                          const ReadScheduleRecord* schedule) {
  int32_t offset = 0;
  TRY(media_handler::ChunkOffsetAndSize(handler.target, chunk, &size, &offset));
  // Even a chunk of empty samples needs a buffer, for its header.
  const int32_t found =
      TRY(ask::ChunkStatus(media_handler::GetChunkData(handler.target, chunk, &buffer, std::max(size, 1))));

  // A caller without a schedule wants the data on return, so a read under way is waited for.
  const bool waits = found == kChunkPending && !schedule;
  if (waits) {
    const ComponentInstance source = TRY(DataHandlerOfChunk(handler, chunk));
    data_handler::FinishRead(source, ChunkBytesOf(handler, buffer), false);
  }
  // A buffer that is still not filled after the wait had its read fail or cancelled, and will never be filled: it is
  // read again, so that the caller learns what the matter is.
  if (found == kChunkBufferMade || (waits && HoldsData(buffer) && IsPending(buffer))) {
    // Covers a failed start and a failed read alike, and leaves the chunk without data for the
    // next attempt.
    ScopeExit discard([&] { DiscardBuffer(handler, buffer); });
    TRY(StartRead(handler, chunk, buffer, offset, size, schedule));
    discard.Dismiss();
  }
  // The buffer may come from the cache as ForgetChunkHandle left it, purgeable.
  MarkHandleUnpurgeable(buffer);
  // After a wait the data has arrived during this call, so the caller is not told that it is
  // pending.
  return waits ? kChunkBufferMade : found;
}

/// The steps that releasing and forgetting share. Answers whether the buffer's data may go.
bool LetGo(Handler& handler, Handle buffer) {
  if (!buffer) return false;
  ChunkCache* cache = handler.cache.Get();
  const bool mayGo = HoldsUnprotectedData(buffer);
  // In a limited cache a protected buffer stays locked. In the other cases the lock ends here,
  // even if the data must stay.
  if (mayGo || !cache || !cache->IsLimited()) UnlockHandle(buffer);
  // A buffer that has lost its data has nothing to keep for its chunk, so its slot becomes free at
  // once.
  if (cache && !HoldsData(buffer)) cache->Free(buffer);
  return mayGo;
}

}  // namespace

Error CreateChunkCache(Handler& handler) {
  if (!handler.cache) handler.cache.Reset(NewObject<ChunkCache>((handler.cacheMode & kChunkCacheLimited) != 0));
  if (!handler.cache) return Error::kOutOfMemory;

  // Undoes the cache through the target if a step fails, so a derived handler sees the disposal as
  // well.
  ScopeExit dispose([&] { media_handler::DisposeChunkCache(handler.target); });
  // The cache covers the chunks of the table before it is handed over for adoption.
  TRY(media_handler::SetChunkCacheCount(handler.target, TRY(handler.Table())->layout.ChunkCount()));
  TRY(media_handler::AdoptChunkCache(handler.target, handler.cache.Get()));
  dispose.Dismiss();
  return Error::kNone;
}

Error DisposeChunkCache(Handler& handler) {
  // Reads under way write into the buffers that the next line releases, so they are cancelled
  // first.
  if (handler.cache) CancelAllReads(handler);
  handler.cache.Reset();
  return Error::kNone;
}

Error SetChunkCacheCount(Handler& handler, int32_t chunkCount) {
  return handler.cache ? handler.cache.Get()->Cover(chunkCount) : Error::kBadChunkCache;
}

Error SetCacheMode(Handler& handler, uint16_t mode) {
  // The mode is consulted when a cache is made. One that exists keeps its kind.
  handler.cacheMode = mode;
  return Error::kNone;
}

Error SetChunkReadParameters(Handler& handler, int32_t headerSize, DataCompletionRoutine* completion, void* refCon) {
  // Refuses negative sizes too, since cmp_less compares the true values.
  if (std::cmp_less(headerSize, sizeof(ChunkBufferHeader))) return Error::kBadParameter;
  handler.chunkReading = {headerSize, completion, refCon};
  return Error::kNone;
}

Error GetCacheList(const Handler& handler, Handle* list) {
  if (!handler.cache) return Error::kBadChunkCache;
  Deliver(list, handler.cache.Get()->List());
  return Error::kNone;
}

int32_t GetChunkData(Handler& handler, int32_t chunk, Handle* buffer, int32_t size) {
  Handle provided = nullptr;
  const Result<int32_t> found = ProvideBuffer(handler, chunk, provided, size);
  Deliver(buffer, found ? provided : nullptr);
  return Answer(found);
}

int32_t ScheduleChunkRead(Handler& handler, int32_t chunk, Handle* buffer, int32_t* size,
                          const ReadScheduleRecord* schedule) {
  Handle provided = nullptr;
  int32_t chunkSize = 0;
  const Result<int32_t> found = ReadChunk(handler, chunk, provided, chunkSize, schedule);
  Deliver(buffer, found ? provided : nullptr);
  // Delivered on failure as well: it is 0 unless the chunk's size was found before the failure.
  Deliver(size, chunkSize);
  return Answer(found);
}

int32_t CopySampleBytes(Handler& handler, Handle data, int32_t /*sample*/, int32_t /*sampleCount*/,
                        const ChunkRecord* chunk, int32_t offsetInChunk, int32_t offsetInHandle, int32_t size) {
  if (!chunk || offsetInChunk < 0 || offsetInHandle < 0 || size < 0) return kSampleBytesNotCached;
  Handle buffer = nullptr;
  // The size of 0 keeps this from taking memory or starting a read. A chunk that is pending or
  // absent is left to the caller to read.
  if (media_handler::GetChunkData(handler.target, chunk->chunk, &buffer, 0) != kChunkLoaded)
    return kSampleBytesNotCached;

  ByteReader cached(BytesOf(buffer));
  // Added in 64 bits, so that large offsets cannot wrap around into the buffer.
  cached.Skip(int64_t{handler.chunkReading.headerSize} + offsetInChunk);
  const ByteView bytes = cached.Bytes(size);
  const ByteSpan room = BytesOf(data);
  // Both ends are checked before the copy: the chunk must contain the bytes, and the handle must
  // have room. With an offset of 100 and a size of 50, it needs 150 bytes.
  if (!cached.Ok() || std::cmp_less(room.size(), int64_t{offsetInHandle} + size)) return kSampleBytesNotCached;
  std::ranges::copy(bytes, room.begin() + offsetInHandle);
  return 0;
}

Error UnlockChunkHandle(Handle buffer) {
  if (buffer) UnlockHandle(buffer);
  return Error::kNone;
}

Error PurgeChunkHandle(Handle buffer) {
  // Data that is in use or kept is passed over without an error. The slot stays with its chunk,
  // unlike after ReleaseChunkHandle.
  if (!HoldsUnprotectedData(buffer)) return Error::kNone;
  EmptyHandle(buffer);
  return GetMemoryError();
}

Error MakeChunkPurgeable(Handle buffer) {
  if (HoldsUnprotectedData(buffer)) MarkHandlePurgeable(buffer);
  return Error::kNone;
}

Error ReleaseChunkHandle(Handler& handler, Handle buffer) {
  if (!LetGo(handler, buffer)) return Error::kNone;
  EmptyHandle(buffer);
  // LetGo has freed just buffers without data, so the slot of one emptied here is freed now.
  if (handler.cache) handler.cache.Get()->Free(buffer);
  return Error::kNone;
}

Error ForgetChunkHandle(Handler& handler, Handle buffer) {
  if (!LetGo(handler, buffer)) return Error::kNone;
  // The data stays until memory runs short or the slot goes to another chunk, so a chunk wanted
  // again soon need not be read again.
  MarkHandlePurgeable(buffer);
  if (handler.cache) handler.cache.Get()->Retire(buffer);
  return Error::kNone;
}

}  // namespace hvml::standard_handler
