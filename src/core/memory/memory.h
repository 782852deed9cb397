// What the memory manager offers the rest of the library besides its calls. All of it is safe on any thread.
#pragma once

#include "hvml/types.h"

namespace hvml::memory {

Error StartMemoryManager();
/// Tells the shutdown routines, then frees every block at once.
void StopMemoryManager();

/// Told that the memory from `first` to `last`, inclusive, is going away.
using ShutdownRoutine = void(uintptr_t first, uintptr_t last);

/// The routines run in this order.
enum class ShutdownOrder : int16_t { kMedia = 1000, kImageCompression = 2000, kComponents = 2999 };

/// Has `routine` run when the manager stops, in place of any earlier routine of the same order.
Error RegisterShutdownRoutine(ShutdownRoutine* routine, ShutdownOrder order);

/// A new handle with the same bytes, or null.
Handle CopyHandle(Handle source);
/// A new handle with a copy of these bytes, or null. A null source leaves the memory error alone.
Handle MakeHandleFromBytes(const void* source, int32_t count);

/// Keeps a handle's block from the purge pass, which counts it as it counts a locked one, until it is called again with
/// false. The handle's state stays as its holders set it. Leaves the memory error alone.
void KeepFromPurge(Handle handle, bool kept);

/// What would be left of the budget with every purgeable block gone.
int32_t GetReclaimableBytes();

/// Whether any word at all is a handle in use. Reads nothing through it and leaves the memory error alone.
bool IsLiveHandle(Handle handle);
/// The same for the address of a fixed block.
bool IsLivePointer(const void* block);

void SetMemoryError(Error error);

/// Refuses every block larger than `bytes` as though memory had run out, until it is called again; INT32_MAX lifts
/// the limit. It lets tests reach the paths that a short memory takes.
void LimitBlockSize(int32_t bytes);

/// Keeps what is left of the budget at most `bytes`, as though the rest were taken, until it is called again; INT32_MAX
/// lifts the limit. Requests are still granted, after purging. It lets tests reach the paths that too little free
/// memory takes.
void LimitBudgetLeft(int32_t bytes);

/// Makes the `nth` allocation from now, on any thread, fail as though memory had run out, and no other; 0 fails none.
/// Answers how many allocations the earlier count still had to wait for, so 0 once its failure has happened. Handles,
/// fixed blocks, the growth of either, and the library's private buffers all count.
int32_t FailAllocation(int32_t nth);

}  // namespace hvml::memory
