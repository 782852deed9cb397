/*
 * Drives the handle and pointer calls of a started library through growth, locking, purging, bad
 * input and the accounting of free bytes. A call's outcome is either returned or left in the
 * memory error, which another memory call may replace, so the checks read it directly after the
 * call that they are about. Handles stay the same value while their blocks move, empty or come
 * back, which is why the cases compare block addresses and contents apart from the handles.
 */
#include "hvml/memory.h"

#include <cstring>
#include <functional>

#include "core/handles.h"
#include "core/memory/memory.h"
#include "harness/host.h"
#include "hvml/strings.h"

namespace hvml {
namespace {

// The requirement ends the test case when the bytes cannot be stored, so a caller goes on only
// with a handle that was made.
Handle HandleOf(std::string_view text) {
  Handle handle = nullptr;
  REQUIRE(HandleFromBytes(text.data(), &handle, text.size()) == Error::kNone);
  return handle;
}

// The view points into the block itself and is not a copy, so it must be used before the handle is
// resized, purged or released.
std::string_view TextOf(Handle handle) { return AsText(BytesOf(handle)); }

// The order of these calls matters to a test, since purging starts from the newest handle.
Handle Purgeable(int32_t size) {
  const Handle handle = AllocateHandle(size);
  MarkHandlePurgeable(handle);
  return handle;
}

TEST_CASE_FIXTURE(Started, "a handle keeps its bytes as it grows, and is found from its block") {
  const Handle handle = HandleOf("abc");
  CHECK(AppendBytesToHandle("de", handle, 2) == Error::kNone);
  // Source and target are one block, which has to grow from 5 to 10 bytes while it is being read.
  // If the growth moves it, the bytes must come from its new place.
  CHECK(AppendHandleToHandle(handle, handle) == Error::kNone);
  CHECK(TextOf(handle) == "abcdeabcde");

  CHECK(TryResizeHandle(handle, 3'000'000) == Error::kNone);
  CHECK(TextOf(handle).starts_with("abcdeabcde"));
  // A block is found only by its exact first byte. One byte further in gives a null handle and an
  // error of its own.
  CHECK(FindHandleForBlock(handle.Data()) == handle);
  CHECK_FALSE(FindHandleForBlock(handle.Data() + 1));
  CHECK(GetMemoryError() == Error::kBlockHasNoHandle);

  // The source lies inside the block that is being replaced: bytes 3 to 6 of "abcdeabcde" are
  // "deab", and they must survive their own overwriting.
  CHECK(SetHandleBytes(handle.Data() + 3, handle, 4) == Error::kNone);
  Handle copy = handle;
  // The call puts the new handle into the variable it is given, so the original is kept in a
  // second one. Releasing the original's block then leaves the copy intact and makes the original
  // handle invalid.
  CHECK(DuplicateHandleInPlace(&copy) == Error::kNone);
  ReleasePointer(handle.Data());
  CHECK(TextOf(copy) == "deab");
  LockHandle(handle);
  CHECK(GetMemoryError() == Error::kInvalidBlock);
}

TEST_CASE_FIXTURE(Started, "a locked block neither moves nor goes") {
  const Handle handle = HandleOf("stay");
  const uint8_t* block = handle.Data();
  {
    HandleLock lock(handle);
    // A locked block may only grow where it lies, so a growth that cannot be met there fails
    // instead of moving it.
    CHECK(TryResizeHandle(handle, 50'000'000) == Error::kOutOfMemory);
    EmptyHandle(handle);
    CHECK(GetMemoryError() == Error::kHandleLocked);
    ReplaceHandleBlock(handle, 8);
    CHECK(GetMemoryError() == Error::kHandleLocked);
  }
  CHECK((handle.Data() == block && TextOf(handle) == "stay"));

  EmptyHandle(handle);
  CHECK(handle.Data() == nullptr);
  // An emptied handle has no block to append to, so even appending nothing is refused. Resizing,
  // in contrast, gives the same handle a new block.
  CHECK(AppendHandleToHandle(handle, HandleOf("")) == Error::kBadParameter);
  CHECK(TryResizeHandle(handle, 100) == Error::kNone);
  CHECK(HandleLogicalSize(handle) == 100);
}

TEST_CASE_FIXTURE(Started, "bad handles and impossible sizes answer their error and change nothing") {
  const Handle handle = HandleOf("safe");
  void* pointer = AllocatePointerBlock(4);
  const Handle released = AllocateHandle(1);
  ReleaseHandle(released);
  // Taken after all the setup, so that a difference at the end can only come from the calls that
  // fail in between.
  const int32_t freeBytes = GetFreeBytes();

  CHECK(TryResizeHandle(nullptr, 1) == Error::kNullHandle);
  // A handle already released, one with all bits set, and one that is a byte off a real handle.
  // The loop works on copies, so nulling a bad one leaves the originals alone.
  for (Handle bad : {released, std::bit_cast<Handle>(0xFFFFFFFF), Handle(handle.As<uint8_t>() + 1)}) {
    CHECK(TryResizeHandle(bad, 1) == Error::kInvalidBlock);
    CHECK(DuplicateHandleInPlace(&bad) == Error::kInvalidBlock);
    CHECK_FALSE(bad);
  }
  for (int32_t size : {-1, -4, INT32_MIN}) {
    CHECK_FALSE(AllocateHandle(size));
    CHECK(AllocateClearedPointer(size) == nullptr);
    CHECK(SetPointerSize(pointer, size) == 0);
    CHECK(SetHandleBytes("x", handle, size) == Error::kOutOfMemory);
    CHECK(AppendBytesToHandle("x", handle, size) == Error::kOutOfMemory);
    ReplaceHandleBlock(handle, size);
    CHECK(GetMemoryError() == Error::kOutOfMemory);
  }
  // The 4 bytes held plus INT32_MAX exceed what 32 signed bits can hold, so the sum must be
  // refused and not wrap round to a small or negative size.
  CHECK(AppendBytesToHandle("x", handle, INT32_MAX) == Error::kOutOfMemory);

  CHECK(TextOf(handle) == "safe");
  CHECK(GetPointerSize(pointer) == 4);
  CHECK(GetFreeBytes() == freeBytes);
}

TEST_CASE_FIXTURE(Started, "purging goes newest first, and counts locked handles without emptying them") {
  const Handle oldest = Purgeable(100), older = Purgeable(100), locked = Purgeable(100), nothing = Purgeable(0);
  LockHandle(locked);

  // The locked handle is newer than the other two with bytes, and its 100 bytes count although
  // they stay. They meet a request for 100, so nothing is emptied; 101 is one byte short, so the
  // next newest goes and the oldest is spared.
  PurgeBytes(100);
  CHECK(older.Data() != nullptr);
  PurgeBytes(101);
  CHECK((older.Data() == nullptr && oldest.Data() != nullptr));
  // Losing its block does not take the purgeable mark from a handle.
  CHECK(GetHandleState(older) == kHandlePurgeable);

  int32_t growth = -1, reclaimable = 0, same = 0;
  const int32_t freeBytes = PurgeAllAndGetFreeBytes(&growth);
  CHECK((oldest.Data() == nullptr && locked.Data() != nullptr && nothing.Data() != nullptr && growth == 0));
  GetReclaimableSpace(&reclaimable, &same);
  // The locked handle's 100 bytes count as reclaimable on top of the free bytes, although purging
  // has just left them in place.
  CHECK(reclaimable >= freeBytes + 100);

  // A request beyond the budget purges before it fails, but spares the handle that it is about.
  const Handle victim = Purgeable(10), growing = Purgeable(10);
  // Both handles are purgeable, but only the one that is not being resized may lose its block.
  CHECK(TryResizeHandle(growing, INT32_MAX) == Error::kOutOfMemory);
  CHECK((victim.Data() == nullptr && HandleLogicalSize(growing) == 10));
}

TEST_CASE_FIXTURE(Started, "bytes put into a locked handle that cannot take their size leave it as it was") {
  // The heap keeps a block this large apart from the small ones, so it cannot shrink to a small one where it lies.
  constexpr int32_t kLarge = 600'000;
  const std::string fresh(1'496, 'n');
  const Handle handle = AllocateHandle(kLarge);
  std::memset(handle.Data(), 'o', kLarge);
  const uint8_t* block = handle.Data();
  HandleLock lock(handle);

  // Whether the block can shrink in place is up to the heap, so either outcome passes. What must
  // not happen is a mixture, such as new bytes with the old size or a moved block.
  const Error outcome = SetHandleBytes(fresh.data(), handle, fresh.size());
  if (outcome == Error::kNone) {
    CHECK(TextOf(handle) == fresh);
  } else {
    CHECK(outcome == Error::kOutOfMemory);
    CHECK((handle.Data() == block && TextOf(handle) == std::string(kLarge, 'o')));
  }

  // Bytes replaced by fewer go the same way.
  const int32_t size = HandleLogicalSize(handle);
  std::memset(handle.Data(), 'o', size);
  handle.Data()[size - 1] = 'e';
  // All but the first and last byte give way to a single "n", leaving "o", "n" and "e". The answer
  // is the offset behind the inserted byte, 1 + 1 = 2, or the given offset 1 on failure.
  const int32_t answer = ReplaceBytesInHandle(handle, 1, nullptr, size - 2, "n", 1);
  if (GetMemoryError() == Error::kNone) {
    CHECK((answer == 2 && TextOf(handle) == "one"));
  } else {
    CHECK((GetMemoryError() == Error::kOutOfMemory && answer == 1));
    CHECK((handle.Data() == block && TextOf(handle) == std::string(size - 1, 'o') + 'e'));
  }
}

TEST_CASE_FIXTURE(Started, "bytes taken from inside a purgeable block are the block's, though the call must purge") {
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
  constexpr int32_t kCount = 20;
  // Each puts the bytes into, or in place of, what the target holds.
  const std::function<Error(const uint8_t*, Handle&)> calls[] = {
      [](const uint8_t* source, Handle& target) { return HandleFromBytes(source, &target, kCount); },
      [](const uint8_t* source, Handle& target) { return SetHandleBytes(source, target, kCount); },
      [](const uint8_t* source, Handle& target) { return AppendBytesToHandle(source, target, kCount); },
      [](const uint8_t* source, Handle& target) {
        // This call answers with an offset, so its error has to be fetched from the memory error.
        ReplaceBytesInHandle(target, 1, nullptr, 0, source, kCount);
        return GetMemoryError();
      },
  };
  for (int call = 0; call < 4; ++call) {
    // The block's first byte, one inside it, and the last offset that fits: 16 + 20 is the text's
    // whole length of 36.
    for (const int32_t offset : {0, 1, 16}) {
      CAPTURE(call);
      CAPTURE(offset);
      Handle target = HandleOf(">");
      const Handle source = HandleOf(text);
      MarkHandlePurgeable(source);
      // With no budget left, storing 20 bytes needs a purge, and the source is the only handle
      // made purgeable here. The budget is restored before the checks, since the next round
      // allocates again.
      memory::LimitBudgetLeft(0);
      const Error outcome = calls[call](source.Data() + offset, target);
      memory::LimitBudgetLeft(INT32_MAX);
      CHECK(outcome == Error::kNone);
      // The first two calls replace the ">" and the last two put the bytes behind it.
      CHECK(TextOf(target) == (call >= 2 ? ">" : "") + text.substr(offset, kCount));
      // The text utility takes the bytes aside first, and leaves the block to the purge.
      if (call < 3) CHECK(TextOf(source) == text);
    }
  }
}

TEST_CASE_FIXTURE(Started, "the free bytes follow every block, also one that grew from nothing") {
  const Handle handle = AllocateHandle(0);
  CHECK(handle.Data() != nullptr);
  const int32_t before = GetFreeBytes();
  ResizeHandle(handle, 96);
  // Growing from 0 to 96 bytes costs 100, four more than the size. Releasing the handle gives back
  // exactly that, so an empty block counts for nothing.
  CHECK(GetFreeBytes() == before - 100);
  ReleaseHandle(handle);
  CHECK(GetFreeBytes() == before);
}

TEST_CASE_FIXTURE(Started, "thousands of blocks are all found by their address") {
  std::vector<void*> blocks;
  for (int size = 0; size < 5000; ++size) blocks.push_back(AllocatePointerBlock(size % 50));
  int found = 0;
  // Every fiftieth block has size 0, which a failed lookup could also answer, so the memory error
  // is checked as well.
  for (int size = 0; size < 5000; ++size)
    found += GetPointerSize(blocks[size]) == size % 50 && !Failed(GetMemoryError());
  CHECK(found == 5000);
}

TEST_CASE_FIXTURE(Started,
                  "the forms that report into the caller's word give the memory error, and may be given none") {
  // Starts as an error that the call is not expected to give, so a result of kNone shows that the
  // word was written.
  Error outcome = Error::kBadParameter;
  const Handle handle = AllocateHandleReportError(8, &outcome);
  CHECK(handle);
  CHECK(outcome == Error::kNone);
  CHECK_FALSE(AllocateHandleReportError(-1, &outcome));
  CHECK(outcome == Error::kOutOfMemory);

  // These forms return the very pointer they were given, null included.
  CHECK(LockHandleReportError(handle, &outcome) == &outcome);
  CHECK(outcome == Error::kNone);
  CHECK((GetHandleState(handle) & kHandleLocked) != 0);
  CHECK(UnlockHandleReportError(handle, nullptr) == nullptr);
  CHECK((GetHandleState(handle) & kHandleLocked) == 0);
  CHECK(ReleaseHandleReportError(handle, &outcome) == &outcome);
  CHECK(outcome == Error::kNone);
  CHECK(LockHandleReportError(handle, &outcome) == &outcome);
  CHECK(outcome == Error::kInvalidBlock);
}

TEST_CASE_FIXTURE(Started, "there is one zone, and the calls that need no work clear the memory error") {
  const Handle handle = AllocateHandle(1);
  for (const uint32_t zone : {GetSystemZoneToken(), GetHostZoneToken(), GetCurrentZoneToken(),
                              GetHandleZoneToken(handle), GetPointerZoneToken(handle.Data())}) {
    CHECK(zone == kZoneToken);
  }

  const auto fail = [] { CHECK_FALSE(AllocateHandle(-1)); };
  const std::function<void()> noWork[] = {
      [] { SetCurrentZoneToken(1); }, [] { ReserveBytes(1 << 20); },
      [] { ReserveSystemBytes(1); },  [=] { HandleHintNoOp_Sel46(handle); },
      [] { MemoryNoOp_Sel01(); },     [] { MemoryNoOp_Sel04(); },
      [] { MemoryNoOp_Sel05(); },     [] { MemoryNoOp_Sel33(1, 2, 3, 4); },
      [] { MemoryNoOp_Sel45(1); },    [] { MemoryNoOp_Sel64(); },
      [] { MemoryNoOp_Sel66(); },     [] { MemoryNoOp_Sel67(1); },
  };
  for (const auto& call : noWork) {
    // The error is set afresh before each call. Otherwise one call that clears it would hide a
    // later one that does not.
    fail();
    call();
    CHECK(GetMemoryError() == Error::kNone);
  }
  fail();
  CHECK(MemoryEcho_Sel35(0xBEEF) == 0xBEEF);
  CHECK(GetMemoryError() == Error::kNone);
  fail();
  CHECK(MemoryEcho_Sel36(0xF00D) == 0xF00D);
  CHECK(GetMemoryError() == Error::kNone);
}

}  // namespace
}  // namespace hvml
