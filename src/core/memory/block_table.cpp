/*
 * Keeps the records behind handles and pointer blocks. Add takes a record from the free list,
 * growing the table when that is empty; SetBlock then enters its block in a hash index, and Remove
 * puts the record back. Chunks stay put until Clear, because a handle is the address of its
 * record.
 */
#include "core/memory/block_table.h"

#include <bit>
#include <functional>

namespace hvml::memory {

HandleEntry* BlockTable::Add(HandleEntry::Kind kind) {
  if (!free_ && !Grow()) return nullptr;
  HandleEntry* entry = std::exchange(free_, free_->older);
  *entry = {.kind = kind, .older = newest_};
  if (newest_) newest_->newer = entry;
  return newest_ = entry;
}

void BlockTable::Remove(HandleEntry& entry) {
  (entry.newer ? entry.newer->older : newest_) = entry.older;
  if (entry.older) entry.older->newer = entry.newer;
  // Overwrites the bucket link as well, so the block must have been taken away with SetBlock
  // first, or the index chain would break.
  entry = {.kind = HandleEntry::Kind::kFree, .older = free_};
  free_ = &entry;
}

void BlockTable::SetBlock(HandleEntry& entry, uint8_t* block) {
  if (block == entry.block) return;
  // The bucket is computed from the old address, so this has to precede the assignment.
  if (entry.block) Unindex(entry);
  entry.block = block;
  if (entry.block) Index(entry);
}

void BlockTable::Clear() {
  for (HandleEntry* chunk : chunks_) std::free(chunk);
  *this = {};
}

HandleEntry* BlockTable::FindByBlock(const void* block) const {
  // There are no buckets until the first Grow.
  if (buckets_.empty()) return nullptr;
  HandleEntry* entry = buckets_[BucketOf(block)];
  while (entry && entry->block != block) entry = entry->nextInBucket;
  return entry;
}

HandleEntry* BlockTable::FindByHandle(Handle handle) const {
  auto* entry = std::bit_cast<HandleEntry*>(handle);
  // Finds the first chunk above the address, so only the one before it can contain the record.
  // std::less orders unrelated pointers, which a bare < does not promise.
  const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), entry, std::less());
  if (after == chunks_.begin()) return nullptr;

  const uintptr_t offset = reinterpret_cast<uintptr_t>(entry) - reinterpret_cast<uintptr_t>(after[-1]);
  // An address below the first chunk was turned away above. With 24-byte records, offset 48 is the
  // third record, while 50 lies inside it and is refused.
  const bool isRecord = offset < kChunkBytes && offset % sizeof(HandleEntry) == 0;
  return isRecord && entry->kind == HandleEntry::Kind::kHandle ? entry : nullptr;
}

bool BlockTable::Grow() {
  // The index grows before the records do: a third chunk makes 3072 records and 4096 buckets,
  // which also suffice for a fourth. If the chunk then fails, the larger index remains valid.
  if (const size_t entries = (chunks_.size() + 1) * kEntriesPerChunk; entries > buckets_.size()) {
    Buffer<HandleEntry*> buckets;
    if (!buckets.Resize(std::bit_ceil(entries))) return false;
    buckets_ = std::move(buckets);
    for (HandleEntry* entry = newest_; entry; entry = entry->older) {
      if (entry->block) Index(*entry);
    }
  }

  auto* chunk = static_cast<HandleEntry*>(std::calloc(kEntriesPerChunk, sizeof(HandleEntry)));
  const size_t place = std::upper_bound(chunks_.begin(), chunks_.end(), chunk, std::less()) - chunks_.begin();
  if (!chunk || !chunks_.Insert(place, chunk)) {
    std::free(chunk);
    return false;
  }
  // Linked from last to first, so that the lowest record is handed out first.
  for (size_t i = kEntriesPerChunk; i-- > 0;) chunk[i].older = std::exchange(free_, &chunk[i]);
  return true;
}

size_t BlockTable::BucketOf(const void* block) const {
  // Fibonacci hashing: the product's high bits depend on all of the address.
  constexpr uint32_t kGoldenRatio = 0x9E3779B9;
  // With 1024 buckets the shift is 32 - 10 = 22, which leaves ten bits, 0 to 1023.
  return reinterpret_cast<uint32_t>(block) * kGoldenRatio >> (32 - std::countr_zero(buckets_.size()));
}

void BlockTable::Index(HandleEntry& entry) {
  entry.nextInBucket = std::exchange(buckets_[BucketOf(entry.block)], &entry);
}

void BlockTable::Unindex(HandleEntry& entry) {
  // Walks the links themselves, so the head of a chain needs no special case. The record must be
  // in the chain, as the loop has no other end.
  HandleEntry** link = &buckets_[BucketOf(entry.block)];
  while (*link != &entry) link = &(*link)->nextInBucket;
  *link = entry.nextInBucket;
}

}  // namespace hvml::memory
