#include "core/memory/memory.h"

#include "core/critical_section.h"
#include "core/memory/block_table.h"
#include "core/memory/calls.h"
#include "core/memory/heap.h"
#include "support/allocation_faults.h"
#include "support/checked.h"

namespace hvml::memory {
namespace {

using Kind = HandleEntry::Kind;
using Guard = CriticalSection::Guard;

/// The outcome of each thread's last call. Were it one word, a service thread could wipe out a failure before the
/// host had read it.
class MemoryErrorWord : Pinned {
 public:
  ~MemoryErrorWord() { TlsFree(slot_); }

  Error Get() const { return static_cast<Error>(reinterpret_cast<intptr_t>(TlsGetValue(slot_))); }

  Error Set(Error error) {
    TlsSetValue(slot_, reinterpret_cast<void*>(static_cast<intptr_t>(error)));
    return error;
  }

 private:
  DWORD slot_ = TlsAlloc();
};

struct ShutdownEntry {
  ShutdownOrder order;
  ShutdownRoutine* routine;
};

MemoryErrorWord gError;

/// Guards everything below, since service threads call in without the API lock.
CriticalSection gGuard;
Heap gHeap;
BlockTable gBlocks;
int64_t gBudget = 0;
int64_t gChargedBytes = 0;
int32_t gLargestBlock = INT32_MAX;
int64_t gMostLeft = INT64_MAX;
Buffer<ShutdownEntry> gShutdownRoutines;  // By order.

int64_t BudgetForThisMachine() {
  constexpr int64_t kLeftToOthers = 0x800000;
  constexpr int64_t kLeastBudget = 0x400000;
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  return std::clamp<int64_t>(status.dwTotalPhys - kLeftToOthers, kLeastBudget, INT32_MAX);
}

/// What a block counts for against the budget.
constexpr int64_t ChargeFor(int32_t size) { return size == 0 ? 0 : int64_t{size} + 4; }

int64_t BudgetLeft() { return std::min(gBudget - gChargedBytes - gBlocks.Overhead(), gMostLeft); }

bool IsPurgeable(const HandleEntry& entry) { return entry.kind == Kind::kHandle && (entry.state & kHandlePurgeable); }
bool IsLocked(const HandleEntry& entry) { return entry.kind == Kind::kPointer || (entry.state & kHandleLocked); }

void Adopt(HandleEntry& entry, uint8_t* block, int32_t size) {
  gChargedBytes += ChargeFor(size) - ChargeFor(entry.size);
  entry.size = size;
  gBlocks.SetBlock(entry, block);
}

void FreeBlock(HandleEntry& entry) {
  if (entry.block) gHeap.Free(entry.block, entry.size);
  Adopt(entry, nullptr, 0);
}

void Release(HandleEntry& entry) {
  FreeBlock(entry);
  gBlocks.Remove(entry);
}

/// A link in the thread's chain of exception handlers that undoes a scope's bookkeeping when a fault passes through
/// it: a handler of the host's further up may take the fault and go on from there without running any destructor of
/// the call, and bookkeeping left behind would outlive the stack it lies on. Like the lock's own frame, it undoes while
/// the system searches for a handler, since a host's handler need not unwind the frames it leaves; the undoing is done
/// once, whichever pass comes first.
class UnwoundScope : Pinned {
 protected:
  using Undo = void(UnwoundScope& scope);

  explicit UnwoundScope(Undo* undo) : undo_(undo) {
    asm volatile("movl %%fs:0, %0" : "=r"(next_));
    asm volatile("movl %0, %%fs:0" : : "r"(this) : "memory");
  }
  ~UnwoundScope() { asm volatile("movl %0, %%fs:0" : : "r"(next_) : "memory"); }

 private:
  static EXCEPTION_DISPOSITION UndoOnException(EXCEPTION_RECORD*, void* frame, CONTEXT*, void*) {
    auto* scope = static_cast<UnwoundScope*>(frame);
    scope->undo_(*scope);
    return ExceptionContinueSearch;
  }

  // The system reads these two as the frame's link and handler.
  void* next_;
  [[maybe_unused]] decltype(UndoOnException)* handler_ = UndoOnException;
  Undo* undo_;
};

/// Bytes that a call copies from, anywhere in any block: the purge pass leaves the block that holds them alone until
/// the end of the scope. Copies run with the guard let go, so the calls of several threads may be copying at once.
class [[nodiscard]] SparedSource : UnwoundScope {
 public:
  SparedSource(const void* source, int32_t count)
      : UnwoundScope(Forget), first_(reinterpret_cast<uintptr_t>(source)), count_(std::max(count, 0)), next_(gFirst) {
    gFirst = this;
  }
  ~SparedSource() { Unlink(); }

  static bool Holds(const HandleEntry& entry) {
    const auto block = reinterpret_cast<uintptr_t>(entry.block);
    for (const SparedSource* source = gFirst; source; source = source->next_) {
      if (source->first_ < block + entry.size && block < source->first_ + source->count_) return true;
    }
    return false;
  }

 private:
  static void Forget(UnwoundScope& scope) {
    Guard guard(gGuard);
    static_cast<SparedSource&>(scope).Unlink();
  }

  void Unlink() {
    SparedSource** link = &gFirst;
    while (*link && *link != this) link = &(*link)->next_;
    if (*link) *link = next_;
  }

  static inline SparedSource* gFirst = nullptr;

  uintptr_t first_;
  uint32_t count_;
  SparedSource* next_;
};

/// Empties purgeable handles, newest first, until those met add up to `wanted`. Locked ones count but stay.
void Purge(int64_t wanted) {
  if (wanted == kPurgeEverything) wanted = INT64_MAX;
  for (HandleEntry* entry = gBlocks.Newest(); entry && wanted > 0; entry = entry->older) {
    if (!IsPurgeable(*entry) || entry->size == 0 || SparedSource::Holds(*entry)) continue;
    wanted -= entry->size;
    if (!IsLocked(*entry) && !entry->kept) FreeBlock(*entry);
  }
}

/// Keeps a record, if there is one, from being purged until the end of the scope.
class [[nodiscard]] Spared : UnwoundScope {
 public:
  explicit Spared(HandleEntry* entry)
      : UnwoundScope(PutBack), entry_(entry), purgeable_(entry ? entry->state & kHandlePurgeable : 0) {
    if (purgeable_) entry_->state &= ~kHandlePurgeable;
  }
  ~Spared() { Restore(); }

 private:
  static void PutBack(UnwoundScope& scope) {
    Guard guard(gGuard);
    static_cast<Spared&>(scope).Restore();
  }

  void Restore() {
    if (std::exchange(purgeable_, 0)) entry_->state |= kHandlePurgeable;
  }

  HandleEntry* entry_;
  uint8_t purgeable_;
};

/// Gives a record a block of this size, keeping what its present block holds.
Error SetSize(HandleEntry& entry, int64_t wanted, Heap::Moving moving) {
  if (wanted < 0 || wanted > gLargestBlock) return gError.Set(Error::kOutOfMemory);
  const auto size = static_cast<int32_t>(wanted);
  // Only a request that needs memory can fail for the lack of it.
  if ((!entry.block || size > entry.size) && AllocationRefused()) return gError.Set(Error::kOutOfMemory);

  if (const int64_t request = entry.block ? size : ChargeFor(size); request >= BudgetLeft()) {
    Spared itself(&entry);
    Purge(request);
  }
  uint8_t* block = entry.block ? gHeap.Resize(entry.block, entry.size, size, moving) : gHeap.Allocate(size);
  if (!block) return gError.Set(Error::kOutOfMemory);
  Adopt(entry, block, size);
  return gError.Set(Error::kNone);
}

Error Resize(HandleEntry& entry, int64_t size) {
  if (size == entry.size) return gError.Set(Error::kNone);
  return SetSize(entry, size, IsLocked(entry) ? Heap::Moving::kForbidden : Heap::Moving::kAllowed);
}

HandleEntry* AddEntry(Kind kind) { return gHeap.Exists() ? gBlocks.Add(kind) : nullptr; }

HandleEntry* NewBlock(Kind kind, int32_t size) {
  Guard guard(gGuard);
  HandleEntry* entry = AddEntry(kind);
  if (!entry) {
    gError.Set(Error::kOutOfMemory);
  } else if (Failed(SetSize(*entry, size, Heap::Moving::kAllowed))) {
    gBlocks.Remove(*std::exchange(entry, nullptr));
  }
  return entry;
}

// These find the record that a call is about, and make the outcome of the search the memory error.

HandleEntry* EntryOf(Handle handle) {
  HandleEntry* entry = gBlocks.FindByHandle(handle);
  gError.Set(entry ? Error::kNone : handle ? Error::kInvalidBlock : Error::kNullHandle);
  return entry;
}

HandleEntry* UnlockedEntryOf(Handle handle) {
  HandleEntry* entry = EntryOf(handle);
  if (!entry || !IsLocked(*entry)) return entry;
  gError.Set(Error::kHandleLocked);
  return nullptr;
}

HandleEntry* EntryAt(const void* block) {
  HandleEntry* entry = gBlocks.FindByBlock(block);
  gError.Set(entry ? Error::kNone : Error::kInvalidBlock);
  return entry;
}

/// Copies with the guard let go: a fault on a caller's bad address, which the host may survive, must not keep it held.
void CopyInto(HandleEntry& entry, int32_t offset, const void* source, int32_t count) {
  Spared destination(&entry);
  CriticalSection::Unguard unguard(gGuard);
  if (count > 0) std::memmove(entry.block + offset, source, count);
}

/// Makes a handle end in `count` bytes from `source`, which may lie in that same handle, placed at `offset`. The handle
/// takes its new size first, so that one that cannot keeps what it held.
Error PutTail(HandleEntry& entry, int32_t offset, const void* source, int32_t count) {
  if (count < 0) return gError.Set(Error::kOutOfMemory);
  const int64_t size = int64_t{offset} + count;
  const uintptr_t sourceOffset = reinterpret_cast<uintptr_t>(source) - reinterpret_cast<uintptr_t>(entry.block);
  const bool fromItself = sourceOffset < static_cast<uintptr_t>(entry.size);

  // Bytes of its own that the handle is to hold lower down would be cut off by its shrinking.
  Buffer<uint8_t> kept;
  if (fromItself && size < entry.size && sourceOffset > static_cast<uintptr_t>(offset) &&
      !kept.Assign(std::span<const uint8_t>(entry.block + sourceOffset, count))) {
    return gError.Set(Error::kOutOfMemory);
  }
  if (Failed(Resize(entry, size))) return gError.Get();
  const void* from = !kept.empty() ? kept.data() : fromItself ? entry.block + sourceOffset : source;
  CopyInto(entry, offset, from, count);
  return gError.Set(Error::kNone);
}

}  // namespace

Error StartMemoryManager() {
  Guard guard(gGuard);
  if (!gHeap.Exists() && (AllocationRefused() || !gHeap.Create())) return Error::kOutOfMemory;
  gBudget = BudgetForThisMachine();
  return Error::kNone;
}

void StopMemoryManager() {
  PurgeBytes(kPurgeEverything);

  Buffer<ShutdownEntry> routines;
  {
    Guard guard(gGuard);
    routines = std::move(gShutdownRoutines);
  }
  for (const ShutdownEntry& entry : routines) {
    if (entry.routine) entry.routine(0, UINTPTR_MAX);
  }

  Guard guard(gGuard);
  for (const HandleEntry* entry = gBlocks.Newest(); entry; entry = entry->older) {
    if (entry->block) Heap::CheckGuards(entry->block, entry->size);
  }
  gShutdownRoutines = {};
  gBlocks.Clear();
  gHeap.Destroy();
  gBudget = gChargedBytes = 0;
}

Error RegisterShutdownRoutine(ShutdownRoutine* routine, ShutdownOrder order) {
  Guard guard(gGuard);
  size_t place = 0;
  while (place < gShutdownRoutines.size() && gShutdownRoutines[place].order < order) ++place;
  const bool replaces = place < gShutdownRoutines.size() && gShutdownRoutines[place].order == order;
  const ShutdownEntry entry[] = {{order, routine}};
  return gError.Set(gShutdownRoutines.Replace(place, replaces, entry) ? Error::kNone : Error::kOutOfMemory);
}

Error GetMemoryError() { return gError.Get(); }

void SetMemoryError(Error error) { gError.Set(error); }

Handle AllocateHandle(int32_t size) {
  HandleEntry* entry = NewBlock(Kind::kHandle, size);
  return entry ? entry->AsHandle() : nullptr;
}

Handle AllocateClearedHandle(int32_t size) {
  const Handle handle = AllocateHandle(size);
  if (handle) std::memset(handle.Data(), 0, size);
  return handle;
}

Handle AllocateEmptyHandle() {
  Guard guard(gGuard);
  HandleEntry* entry = AllocationRefused() ? nullptr : AddEntry(Kind::kHandle);
  if (!entry) gError.Set(Error::kOutOfMemory);
  return entry ? entry->AsHandle() : nullptr;
}

void ReleaseHandle(Handle handle) {
  Guard guard(gGuard);
  if (HandleEntry* entry = EntryOf(handle)) Release(*entry);
}

bool IsLiveHandle(Handle handle) {
  Guard guard(gGuard);
  return gBlocks.FindByHandle(handle) != nullptr;
}

bool IsLivePointer(const void* block) {
  Guard guard(gGuard);
  const HandleEntry* entry = gBlocks.FindByBlock(block);
  return entry && entry->kind == Kind::kPointer;
}

int32_t HandleLogicalSize(Handle handle) {
  Guard guard(gGuard);
  const HandleEntry* entry = EntryOf(handle);
  return entry ? entry->size : 0;
}

void ResizeHandle(Handle handle, int32_t size) {
  Guard guard(gGuard);
  if (HandleEntry* entry = EntryOf(handle)) Resize(*entry, size);
}

void ReplaceHandleBlock(Handle handle, int32_t size) {
  Guard guard(gGuard);
  HandleEntry* entry = UnlockedEntryOf(handle);
  if (!entry) return;
  // A size that no block can have costs the handle nothing.
  if (size >= 0) FreeBlock(*entry);
  SetSize(*entry, size, Heap::Moving::kAllowed);
}

void EmptyHandle(Handle handle) {
  Guard guard(gGuard);
  if (HandleEntry* entry = UnlockedEntryOf(handle)) FreeBlock(*entry);
}

Handle FindHandleForBlock(const void* block) {
  Guard guard(gGuard);
  HandleEntry* entry = EntryAt(block);
  if (entry && entry->kind == Kind::kHandle) return entry->AsHandle();
  gError.Set(Error::kBlockHasNoHandle);
  return nullptr;
}

int8_t GetHandleState(Handle handle) {
  Guard guard(gGuard);
  const HandleEntry* entry = EntryOf(handle);
  return entry ? static_cast<int8_t>(entry->state) : 0;
}

void ChangeHandleState(Handle handle, uint8_t mask, uint8_t bits) {
  Guard guard(gGuard);
  if (HandleEntry* entry = EntryOf(handle)) entry->state = (entry->state & ~mask) | (bits & mask);
}

void KeepFromPurge(Handle handle, bool kept) {
  Guard guard(gGuard);
  if (HandleEntry* entry = gBlocks.FindByHandle(handle)) entry->kept = kept;
}

Handle MakeHandleFromBytes(const void* source, int32_t count) {
  if (!source) return nullptr;
  Guard guard(gGuard);
  SparedSource spared(source, count);
  HandleEntry* entry = NewBlock(Kind::kHandle, count);
  if (!entry) return nullptr;
  CopyInto(*entry, 0, source, count);
  return entry->AsHandle();
}

Handle CopyHandle(Handle source) {
  Guard guard(gGuard);
  const HandleEntry* entry = EntryOf(source);
  if (!entry) return nullptr;
  return entry->block ? MakeHandleFromBytes(entry->block, entry->size) : AllocateHandle(0);
}

Error DuplicateHandleInPlace(Handle* handle) {
  if (!handle) return Error::kBadParameter;
  *handle = CopyHandle(*handle);
  return gError.Get();
}

Error HandleFromBytes(const void* source, Handle* result, int32_t count) {
  if (!source || !result) return Error::kBadParameter;
  *result = MakeHandleFromBytes(source, count);
  return gError.Get();
}

Error SetHandleBytes(const void* source, Handle handle, int32_t count) {
  if (!source || !handle) return Error::kNullHandle;
  Guard guard(gGuard);
  SparedSource spared(source, count);
  HandleEntry* entry = EntryOf(handle);
  return entry ? PutTail(*entry, 0, source, count) : gError.Get();
}

Error AppendBytesToHandle(const void* source, Handle handle, int32_t count) {
  if (!source) return Error::kBadParameter;
  if (!handle) return Error::kNullHandle;
  Guard guard(gGuard);
  SparedSource spared(source, count);
  HandleEntry* entry = EntryOf(handle);
  return entry ? PutTail(*entry, entry->size, source, count) : gError.Get();
}

Error AppendHandleToHandle(Handle source, Handle destination) {
  if (!source || !destination) return Error::kNullHandle;
  Guard guard(gGuard);
  const HandleEntry* entry = gBlocks.FindByHandle(source);
  // A released handle has no block either.
  return entry ? AppendBytesToHandle(entry->block, destination, entry->size) : Error::kBadParameter;
}

void* AllocatePointerBlock(int32_t size) {
  const HandleEntry* entry = NewBlock(Kind::kPointer, size);
  return entry ? entry->block : nullptr;
}

void* AllocateClearedPointer(int32_t size) {
  void* block = AllocatePointerBlock(size);
  return block ? std::memset(block, 0, size) : nullptr;
}

void ReleasePointer(void* block) {
  Guard guard(gGuard);
  if (HandleEntry* entry = EntryAt(block)) Release(*entry);
}

int32_t GetPointerSize(const void* block) {
  Guard guard(gGuard);
  const HandleEntry* entry = EntryAt(block);
  return entry ? entry->size : 0;
}

int32_t SetPointerSize(void* block, int32_t size) {
  Guard guard(gGuard);
  HandleEntry* entry = EntryAt(block);
  return entry && !Failed(SetSize(*entry, size, Heap::Moving::kForbidden)) ? size : 0;
}

void LimitBlockSize(int32_t bytes) {
  Guard guard(gGuard);
  gLargestBlock = std::max(bytes, 0);
}

void LimitBudgetLeft(int32_t bytes) {
  Guard guard(gGuard);
  gMostLeft = bytes == INT32_MAX ? INT64_MAX : std::max(bytes, 0);
}

int32_t FailAllocation(int32_t nth) { return allocation_faults::gCountdown.exchange(std::max(nth, 0)); }

int32_t GetFreeBytes() {
  Guard guard(gGuard);
  gError.Set(Error::kNone);
  return Saturate<int32_t>(std::max<int64_t>(BudgetLeft(), 0));
}

int32_t GetReclaimableBytes() {
  Guard guard(gGuard);
  gError.Set(Error::kNone);
  int64_t bytes = BudgetLeft();
  for (const HandleEntry* entry = gBlocks.Newest(); entry; entry = entry->older) {
    if (IsPurgeable(*entry)) bytes += entry->size;
  }
  return Saturate<int32_t>(std::max<int64_t>(bytes, 0));
}

void PurgeBytes(int32_t count) {
  Guard guard(gGuard);
  Purge(static_cast<uint32_t>(count));
  gError.Set(Error::kNone);
}

}  // namespace hvml::memory
