#pragma once

#include <array>

#include "hvml/samples.h"
#include "support/buffer.h"
#include "support/result.h"
#include "support/scope.h"

namespace hvml {

/// Owns the buffers of a media's chunks.
///
/// A limited cache lends a fixed number of buffers to whichever chunks are wanted. Should all of them ever be in use
/// at once, it turns into an unlimited one, in which each chunk has a buffer of its own.
struct ChunkCache : Pinned {
 public:
  explicit ChunkCache(bool limited) : limited_(limited) {}
  ~ChunkCache();

  bool IsLimited() const { return limited_; }
  int32_t ChunkCount() const { return chunkCount_; }
  Error Cover(int32_t chunkCount);
  /// A buffer handle, or null, for every chunk number. Null for a limited cache.
  Handle List() const { return list_; }

  /// The buffer that a chunk has now, if any.
  Handle Peek(int32_t chunk) const;
  /// The buffer of a chunk that is covered. It is empty if the chunk had none.
  Result<Handle> Acquire(int32_t chunk);

  /// The buffer has been emptied and may go to any chunk.
  void Free(Handle buffer);
  /// The buffer stays with its chunk until another one needs it.
  void Retire(Handle buffer);

 private:
  static constexpr size_t kSlotCount = 255;

  struct Slot {
    Handle buffer = nullptr;
    int32_t chunk = 0;  ///< 0 while the slot is free.
    bool retired = false;
  };

  Error CoverList(int32_t chunkCount);
  Result<Handle> AcquireFromList(int32_t chunk);
  Result<Handle> Lend(Slot& slot, int32_t chunk);
  Slot* SlotToReuse();
  Slot* SlotOf(Handle buffer);
  void Unlink(Slot& slot);
  Error LiftLimit();

  bool limited_;
  int32_t chunkCount_ = 0;
  Handle list_ = nullptr;
  std::array<Slot, kSlotCount> slots_;
  Buffer<uint8_t> slotNumbers_;  ///< For each chunk number, one more than the index of its slot, or 0.
};

}  // namespace hvml
