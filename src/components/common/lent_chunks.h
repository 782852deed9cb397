// Buffers of the chunk cache whose bytes are used in place by others: a track that is fed, or a sound channel.
//
// A loan may end on any thread, but only the handler's own may touch the cache. So a buffer whose last loan has ended
// waits, still locked, on a list that the handler empties when it is next served.
#pragma once

#include "core/critical_section.h"
#include "hvml/codec_records.h"
#include "hvml/samples.h"

namespace hvml {

class LentChunks;

/// How the header of such a buffer starts. The cache makes it all zeros.
struct LentChunkHeader : ChunkBufferHeader {
  uint16_t loans;
  uint16_t listed;
  Handle nextReturned;
  LentChunks* lender;
};
static_assert(sizeof(LentChunkHeader) == 20);

class LentChunks : Pinned {
 public:
  /// Locks a buffer that holds data, and counts one more loan of it.
  void Lend(Handle buffer);

  /// Ends one loan. Safe on any thread.
  static void Return(Handle buffer);

  /// A completion record for a receiver, which ends one loan.
  static CompletionRecord ReturnRecordFor(Handle buffer);

  bool IsLent(Handle buffer);

  /// Takes the buffers off the list, and hands `reclaim` those that have not been lent again meanwhile.
  template <typename Reclaim>
  void Drain(Reclaim reclaim) {
    while (const Handle buffer = TakeReturned()) reclaim(buffer);
  }

  /// Comes before a buffer is unlocked or emptied in any other way. False, for one that is lent, means that it must
  /// stay.
  bool Withdraw(Handle buffer);

 private:
  Handle TakeReturned();

  CriticalSection lock_;
  Handle firstReturned_ = nullptr;
};

}  // namespace hvml
