/*
 * Checks a media's chunk cache by loading, preloading, purging and reusing buffers against a known
 * layout of 300 chunks. A held schedule leaves a read waiting, so that the pending state can be
 * observed, and States sums up the cache as one letter per chunk. Steps within a case build on the
 * state left by earlier ones, so their order matters.
 */
#include "fixture.h"

namespace hvml {
namespace {

using namespace media_handler;

constexpr ReadScheduleRecord kHeld = {0, kHoldRead, nullptr, 0, 0, 0};

/// 300 chunks of one sample, 10 bytes and 10 units of time each. Every other one is a sync sample.
template <uint16_t kMode>
struct Chunks : BareMedia {
  Chunks() : BareMedia(kMode) {
    std::vector<SampleReferenceRecord> records;
    // Chunks are numbered from 1: i = 2 gives chunk 3, at byte 20 and time 20. A last field of 0
    // means sync, so the odd-numbered chunks are the sync ones.
    for (int32_t i = 0; i < 300; ++i) records.push_back({10 * i, 10, 10, 1, static_cast<uint16_t>(i % 2)});
    Append(records, nullptr, kAppendChunkPerRecord);
  }

  Handle Load(int32_t chunk, const ReadScheduleRecord* schedule = nullptr) const {
    Handle buffer = nullptr;
    // Loaded and pending both pass, as errors are negative. With kHeld the buffer is therefore
    // returned before its bytes have arrived.
    REQUIRE(ScheduleChunkRead(media, chunk, &buffer, nullptr, schedule) >= 0);
    return buffer;
  }

  /// A letter for each of the first chunks: absent, pending, loaded (locked, purgeable or neither) or kept.
  std::string States(int32_t count) const {
    std::string states;
    for (int32_t chunk = 1; chunk <= count; ++chunk) {
      Handle buffer = nullptr;
      const int32_t found = GetChunkData(media, chunk, &buffer, 0);
      states += found == kChunkLoaded ? StateOfLoaded(buffer) : found == kChunkPending ? '?' : '.';
    }
    return states;
  }

  static char StateOfLoaded(Handle buffer) {
    // Kept is tested first and hides the lock and purge state, and a lock in turn hides purgeable.
    if (buffer.Data<ChunkBufferHeader>()->marks & kChunkKept) return 'K';
    const int8_t state = GetHandleState(buffer);
    return state & kHandleLocked ? 'L' : state & kHandlePurgeable ? 'p' : 'o';
  }
};

using Unlimited = Chunks<0>;
using Limited = Chunks<kChunkCacheLimited>;

Bytes ChunkBytes(Handle buffer) {
  const Bytes all = Contents(buffer);
  return {all.begin() + sizeof(ChunkBufferHeader), all.end()};
}

TEST_CASE_FIXTURE(Unlimited, "a chunk is read at once, or scheduled and waited for") {
  CHECK(ChunkBytes(Load(2)) == Pattern(10, 10));
  const Handle held = Load(3, &kHeld);
  CHECK(States(3) == ".o?");
  CHECK(ScheduleChunkRead(media, 2, nullptr, nullptr, &kHeld) == kChunkLoaded);
  CHECK(ScheduleChunkRead(media, 3, nullptr, nullptr, &kHeld) == kChunkPending);
  // Loading without a schedule completes the held read in the buffer already handed out.
  CHECK(Load(3) == held);
  CHECK(ChunkBytes(held) == Pattern(20, 10));

  CHECK(ScheduleChunkRead(media, 301, nullptr, nullptr, nullptr) == Widen(Error::kBadChunkNumber));
  CHECK(GetChunkData(media, 0, nullptr, 1) == Widen(Error::kBadParameter));
  CHECK(GetChunkData(media, 1, nullptr, INT32_MAX) == Widen(Error::kBadParameter));
}

TEST_CASE_FIXTURE(Unlimited, "a failed read leaves no buffer behind, and an empty chunk needs no read") {
  // Chunk 2 spans bytes 10 to 20, so this cuts it in half.
  ResizeHandle(data, 15);
  CHECK(ScheduleChunkRead(media, 2, nullptr, nullptr, nullptr) == Widen(Error::kEndOfFile));
  CHECK(States(2) == "..");
  // Larger than all the data, a chunk gets no room at all, and its read's answer.
  ResizeHandle(data, 5);
  CHECK(ScheduleChunkRead(media, 1, nullptr, nullptr, nullptr) == Widen(Error::kEndOfFile));
  CHECK(States(1) == ".");

  // An empty chunk still has a place, which must lie within the data.
  Append({{5, 0, 10, 1, 0}, {9000, 0, 10, 1, 0}}, nullptr, kAppendChunkPerRecord);
  // Offset 5 is exactly the end of the 5 bytes left and still counts as inside, while 9000 does
  // not. Despite kHeld, nothing is left pending.
  CHECK(Load(301, &kHeld).Data<ChunkBufferHeader>()->state == kChunkRead);
  CHECK(source->pending.empty());
  CHECK(ScheduleChunkRead(media, 302, nullptr, nullptr, nullptr) == Widen(Error::kEndOfFile));
  CHECK(States(302).back() == '.');
}

TEST_CASE_FIXTURE(Unlimited, "preloads start at a sync sample, and are kept until they are released") {
  // Time 35 lies in chunk 4, which is not sync, so loading backs up to chunk 3. The two ranges end
  // at 45 and 55, which extends it to chunk 6.
  CHECK(PreloadRange(media, 35, 10, kPreloadThisRange | kPreloadNextRange | kPreloadKeep) == Error::kNone);
  CHECK(States(7) == "..????.");
  CHECK(ReleasePreload(media) == Error::kNone);
  CHECK(States(7) == "..KKKK.");
  CHECK(PreloadRange(media, 20, 20, kPreloadRelease) == Error::kNone);
  CHECK(States(7) == "..ppKK.");
  CHECK(PreloadRange(media, 20, 10, kPreloadPurge) == Error::kNone);
  CHECK(States(7) == "....KK.");

  CHECK(PreloadRange(media, 0, 20, 0) == Error::kNone);
  CHECK(ReleasePreload(media) == Error::kNone);
  CHECK(States(7) == "pp..KK.");

  // The media ends at time 3000, so a range from 2980 reaches just chunks 299 and 300, however
  // long it is.
  CHECK(PreloadRange(media, 2980, 5000, 0) == Error::kNone);
  CHECK(source->pending.size() == 2);
}

TEST_CASE_FIXTURE(Unlimited, "purging spares marked and locked buffers, and cancels pending reads") {
  Load(1).Data<ChunkBufferHeader>()->marks = kChunkInUse;
  LockHandle(Load(2));
  Load(3);
  Load(4, &kHeld);
  std::vector<int32_t> cancelled;
  const auto note = [](int32_t chunk, void* list) { static_cast<std::vector<int32_t>*>(list)->push_back(chunk); };
  CHECK(LoadChunksWithFlags(media, 0, kLastChunk, kChunksPurge, note, &cancelled) == Error::kNone);
  CHECK(States(4) == "oL..");
  CHECK(cancelled == std::vector{4});
  CHECK(source->pending.empty());

  // Force overrides the lock on chunk 2, but not the in-use mark on chunk 1.
  CHECK(LoadChunksWithFlags(media, 1, 2, kChunksPurge | kChunksForce, nullptr, nullptr) == Error::kNone);
  CHECK(States(4) == "o...");
}

TEST_CASE_FIXTURE(Unlimited, "no read is left pending into a cache that is gone") {
  CHECK(LoadChunkRange(media, 5, 2, &kHeld) == Error::kNone);
  CHECK(source->pending.size() == 1);
  CHECK(DisposeChunkCache(media) == Error::kNone);
  CHECK(source->pending.empty());
  CHECK(GetChunkData(media, 1, nullptr, 0) == Widen(Error::kBadChunkCache));
}

TEST_CASE_FIXTURE(Limited, "a limited cache reuses buffers, the emptiest first, until all are in use") {
  std::vector<Handle> buffers = {nullptr};
  for (int32_t chunk = 1; chunk <= 255; ++chunk) buffers.push_back(Load(chunk));
  for (const int32_t chunk : {5, 7, 9, 11}) ForgetChunkHandle(media, buffers[chunk]);
  EmptyHandle(buffers[7]);
  ReleaseChunkHandle(media, buffers[200]);

  // A forgotten chunk stays cached until its buffer is reused, so chunk 11 gets its own back and
  // drops out of the candidates. The emptied buffer 7 goes first, then 200, 9 and 5.
  CHECK(Load(11) == buffers[11]);
  CHECK(Load(256) == buffers[7]);
  CHECK(Load(257) == buffers[200]);
  CHECK(Load(258) == buffers[9]);
  CHECK(Load(259) == buffers[5]);
  CHECK(ChunkBytes(buffers[9]) == Pattern(2570, 10));
  CHECK(!Ask<Handle>(GetCacheList, media));

  // With no buffer left to reuse, the cache grows, and the list that was null until now holds
  // chunk 258's buffer at index 258.
  CHECK(ChunkBytes(Load(260)) == Pattern(2590, 10));
  CHECK(Ask<Handle>(GetCacheList, media).Data<Handle>()[258] == buffers[9]);
  CHECK(States(11) == "oooo.o.o.oo");
}

}  // namespace
}  // namespace hvml
