/*
 * Keeps the buffers of chunks in one of two forms: a list with an entry for each chunk number, or
 * a fixed set of slots with one byte per chunk that names its slot. Chunks count from 1, which
 * leaves entry 0 of both tables without a chunk. Cover has to include a chunk before Acquire is
 * called for it, as Acquire does not check. The change from slots to list happens within Acquire,
 * goes one way and keeps the buffers.
 */
#include "components/standard_handler/chunk_cache.h"

#include "core/handles.h"

namespace hvml {
namespace {

std::span<Handle> BuffersOf(Handle list) {
  const ByteSpan bytes = BytesOf(list);
  return {reinterpret_cast<Handle*>(bytes.data()), bytes.size() / sizeof(Handle)};
}

void ReleaseIfAny(Handle handle) {
  if (handle) ReleaseHandle(handle);
}

}  // namespace

ChunkCache::~ChunkCache() {
  // No buffer is released twice, since LiftLimit empties each slot as it moves the buffer to the
  // list.
  for (const Slot& slot : slots_) ReleaseIfAny(slot.buffer);
  for (const Handle buffer : BuffersOf(list_)) ReleaseIfAny(buffer);
  ReleaseIfAny(list_);
}

Error ChunkCache::Cover(int32_t chunkCount) {
  if (chunkCount < 0) return Error::kBadParameter;
  if (!limited_) {
    // The tables do not shrink. A smaller count just makes Peek answer null beyond it.
    TRY(CoverList(chunkCount));
  } else if (!slotNumbers_.Resize(std::max<uint64_t>(slotNumbers_.size(), uint64_t{1} + chunkCount))) {
    return Error::kOutOfMemory;
  }
  chunkCount_ = chunkCount;
  return Error::kNone;
}

Error ChunkCache::CoverList(int32_t chunkCount) {
  constexpr int64_t kSpareEntries = 65;
  if (!list_) list_ = AllocateHandle(0);
  if (!list_) return Error::kOutOfMemory;
  const size_t had = BuffersOf(list_).size();
  // Chunk n lives in entry n, so n chunks take n + 1 entries.
  if (std::cmp_greater(had, chunkCount)) return Error::kNone;

  // Growing by a share of the length keeps a long recording from copying the list over and over.
  const int64_t entries = int64_t{chunkCount} + 1 + kSpareEntries + had / 2;
  // Starting empty, 100 chunks make 100 + 1 + 65 = 166 entries. The next growth comes at 166
  // chunks and makes 166 + 1 + 65 + 83 = 315.
  TRY(TryResizeHandle(list_, entries * int64_t{sizeof(Handle)}));
  std::ranges::fill(BuffersOf(list_).subspan(had), nullptr);
  return Error::kNone;
}

Handle ChunkCache::Peek(int32_t chunk) const {
  if (chunk < 1 || chunk > chunkCount_) return nullptr;
  if (!limited_) return list_.Data<Handle>()[chunk];
  const uint8_t number = slotNumbers_[chunk];
  return number != 0 ? slots_[number - 1].buffer : nullptr;
}

Result<Handle> ChunkCache::Acquire(int32_t chunk) {
  if (!limited_) return AcquireFromList(chunk);
  if (const uint8_t number = slotNumbers_[chunk]) {
    Slot& slot = slots_[number - 1];
    // A retired buffer may be purgeable, and must not lose its data once it is in use again. It
    // may already have lost it, so the caller has to check.
    if (std::exchange(slot.retired, false)) MarkHandleUnpurgeable(slot.buffer);
    return slot.buffer;
  }
  if (Slot* slot = SlotToReuse()) return Lend(*slot, chunk);
  TRY(LiftLimit());
  return AcquireFromList(chunk);
}

Result<Handle> ChunkCache::AcquireFromList(int32_t chunk) {
  // The right side is evaluated first, so the pointer into the list is fetched after the
  // allocation.
  if (!Peek(chunk)) list_.Data<Handle>()[chunk] = AllocateEmptyHandle();
  if (!Peek(chunk)) return Error::kOutOfMemory;
  return Peek(chunk);
}

Result<Handle> ChunkCache::Lend(Slot& slot, int32_t chunk) {
  if (!slot.buffer) slot.buffer = AllocateEmptyHandle();
  if (!slot.buffer) return Error::kOutOfMemory;
  if (slot.buffer.Data()) {
    UnlockHandle(slot.buffer);
    EmptyHandle(slot.buffer);
  }
  // Has to come before the new chunk is set. Otherwise the former chunk would still name this slot
  // and be given another chunk's data.
  Unlink(slot);
  slot.chunk = chunk;
  // The last slot, with index 254, becomes 255, the most a byte can hold.
  slotNumbers_[chunk] = static_cast<uint8_t>(&slot - slots_.data() + 1);
  return slot.buffer;
}

/// Prefers a slot whose reuse loses no data.
ChunkCache::Slot* ChunkCache::SlotToReuse() {
  Slot* lastRetired = nullptr;
  for (Slot& slot : slots_) {
    if (slot.chunk == 0 || (slot.retired && !slot.buffer.Data())) return &slot;
    if (slot.retired) lastRetired = &slot;
  }
  return lastRetired;
}

ChunkCache::Slot* ChunkCache::SlotOf(Handle buffer) {
  const auto slot = std::ranges::find(slots_, buffer, &Slot::buffer);
  // A null buffer can match just a slot that has had none, whose chunk is 0, so it finds nothing.
  return slot != slots_.end() && slot->chunk != 0 ? &*slot : nullptr;
}

void ChunkCache::Unlink(Slot& slot) {
  slotNumbers_[slot.chunk] = 0;
  slot = {.buffer = slot.buffer};
}

Error ChunkCache::LiftLimit() {
  // The one step that can fail comes first, while the slots are still intact.
  TRY(CoverList(static_cast<int32_t>(slotNumbers_.size() - 1)));
  for (Slot& slot : slots_) {
    // SlotToReuse has just found no slot free or retired, so each has a chunk and no mark is lost.
    list_.Data<Handle>()[slot.chunk] = slot.buffer;
    slot = {};
  }
  slotNumbers_ = {};
  limited_ = false;
  return Error::kNone;
}

void ChunkCache::Free(Handle buffer) {
  // Once the limit is lifted no slot has a buffer, so this and Retire do nothing and each chunk
  // keeps its own.
  if (Slot* slot = SlotOf(buffer)) Unlink(*slot);
}

void ChunkCache::Retire(Handle buffer) {
  if (Slot* slot = SlotOf(buffer)) slot->retired = true;
}

}  // namespace hvml
