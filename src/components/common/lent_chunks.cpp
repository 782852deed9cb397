/*
 * Counts the loans of cache buffers and threads those whose last loan has ended onto a list
 * through their own headers. Lend notes the lender in the header, so the static Return can find
 * the right lock and list from the buffer alone.
 */
#include "components/common/lent_chunks.h"

#include <utility>

#include "hvml/memory.h"

namespace hvml {
namespace {

using Guard = CriticalSection::Guard;

LentChunkHeader& HeaderOf(Handle buffer) { return *buffer.Data<LentChunkHeader>(); }

/// Takes the buffer that `link` names off the list.
Handle Unlink(Handle& link) {
  LentChunkHeader& header = HeaderOf(link);
  header.listed = false;
  // The inner exchange clears the buffer's link and yields its successor, which the outer one
  // stores in `link`. That works for the head and for a link in mid-list alike.
  return std::exchange(link, std::exchange(header.nextReturned, nullptr));
}

}  // namespace

void LentChunks::Lend(Handle buffer) {
  LockHandle(buffer);
  Guard guard(lock_);
  HeaderOf(buffer).lender = this;
  ++HeaderOf(buffer).loans;
}

void LentChunks::Return(Handle buffer) {
  if (!buffer || !buffer.Data() || !HeaderOf(buffer).lender) return;
  LentChunkHeader& header = HeaderOf(buffer);
  LentChunks& lender = *header.lender;

  Guard guard(lender.lock_);
  // With two loans, the first Return stops at 1 and the second lists the buffer. The test for 0
  // keeps the unsigned count from wrapping.
  if (header.loans == 0 || --header.loans > 0 || header.listed) return;
  header.listed = true;
  header.nextReturned = std::exchange(lender.firstReturned_, buffer);
}

CompletionRecord LentChunks::ReturnRecordFor(Handle buffer) {
  const auto routine = [](Error, uint16_t flags, void* refCon) {
    if (flags & kSourceDone) Return(static_cast<uint8_t**>(refCon));
  };
  return {routine, buffer.As<uint8_t>()};
}

bool LentChunks::IsLent(Handle buffer) {
  Guard guard(lock_);
  return buffer && buffer.Data() && HeaderOf(buffer).loans > 0;
}

bool LentChunks::Withdraw(Handle buffer) {
  Guard guard(lock_);
  // IsLent enters lock_ again while it is held here, so the lock must let its owner re-enter.
  if (IsLent(buffer)) return false;

  Handle* link = &firstReturned_;
  while (*link && *link != buffer) link = &HeaderOf(*link).nextReturned;
  if (*link) Unlink(*link);
  return true;
}

Handle LentChunks::TakeReturned() {
  Guard guard(lock_);
  while (firstReturned_) {
    const Handle buffer = Unlink(firstReturned_);
    // A buffer lent again while listed is merely dropped; its next last Return lists it anew.
    if (!IsLent(buffer)) return buffer;
  }
  return nullptr;
}

}  // namespace hvml
