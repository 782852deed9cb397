#pragma once

#include "hvml/types.h"
#include "support/buffer.h"

namespace hvml::memory {

/// The record of one block. A handle is the address of its record, whose first word is all that its holder may read.
struct HandleEntry {
  enum class Kind : uint8_t { kFree, kHandle, kPointer };

  uint8_t* block;
  int32_t size;
  uint8_t state;
  Kind kind;
  /// Not purged, whatever the state says.
  bool kept;
  HandleEntry* older;  ///< In the list of records in use, or of free ones.
  HandleEntry* newer;
  HandleEntry* nextInBucket;

  Handle AsHandle() { return &block; }
};

/// All records: handed out from chunks that never move, listed by age, and indexed by their block's address.
class BlockTable {
 public:
  /// A record without a block, now the newest; null when there is no room.
  HandleEntry* Add(HandleEntry::Kind kind);
  /// Recycles a record that has no block.
  void Remove(HandleEntry& entry);
  /// Changes a record's block, which may be null.
  void SetBlock(HandleEntry& entry, uint8_t* block);
  void Clear();

  HandleEntry* Newest() const { return newest_; }
  HandleEntry* FindByBlock(const void* block) const;
  /// Takes any word at all, and reads through it only once it is known to point at a record.
  HandleEntry* FindByHandle(Handle handle) const;

  /// The memory that the table itself takes.
  size_t Overhead() const { return chunks_.size() * kChunkBytes + buckets_.size() * sizeof(HandleEntry*); }

 private:
  static constexpr size_t kEntriesPerChunk = 1024;
  static constexpr size_t kChunkBytes = kEntriesPerChunk * sizeof(HandleEntry);

  bool Grow();
  size_t BucketOf(const void* block) const;
  void Index(HandleEntry& entry);
  void Unindex(HandleEntry& entry);

  Buffer<HandleEntry*> chunks_;   // By address.
  Buffer<HandleEntry*> buckets_;  // A power of two, and at least as many as there are records.
  HandleEntry* newest_ = nullptr;
  HandleEntry* free_ = nullptr;
};

}  // namespace hvml::memory
