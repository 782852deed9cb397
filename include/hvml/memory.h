// The memory manager: relocatable blocks reached through handles, and fixed blocks reached by their address.
//
// A block moves only when its unlocked handle is resized; nothing is ever compacted. Unless a call says otherwise it
// leaves its outcome for GetMemoryError: kNullHandle for a null handle, kInvalidBlock for a released one or an address
// that starts no block, kOutOfMemory when there is no room or a size is negative.
#pragma once

#include "hvml/call.h"

namespace hvml {

enum HandleState : uint8_t {
  kHandleLocked = 0x80,     ///< The block stays where it is and is not purged.
  kHandlePurgeable = 0x40,  ///< The block may be freed when memory runs short, leaving the handle empty.
  kHandleResource = 0x20,   ///< The resource manager owns the handle.
};

/// The outcome of the last memory call.
inline constexpr Call<21, 6, Error()> GetMemoryError;

// Handles. The System forms are the same calls, for memory that belongs to the library rather than to one client.

/// A new relocatable block; null when there is no room.
inline constexpr Call<21, 8, Handle(int32_t size)> AllocateHandle;
/// The same as AllocateHandle.
inline constexpr Call<21, 9, Handle(int32_t size)> AllocateSystemHandle;
/// The same, storing the memory error in `*outcome` if that is given.
inline constexpr Call<21, 30, Handle(int32_t size, Error* outcome)> AllocateHandleReportError;
/// A new relocatable block, filled with zeros.
inline constexpr Call<21, 10, Handle(int32_t size)> AllocateClearedHandle;
/// The same as AllocateClearedHandle.
inline constexpr Call<21, 11, Handle(int32_t size)> AllocateClearedSystemHandle;
/// A handle without a block. Leaves the memory error alone.
inline constexpr Call<21, 23, Handle()> AllocateEmptyHandle;
/// The same as AllocateEmptyHandle.
inline constexpr Call<21, 24, Handle()> AllocateEmptySystemHandle;

/// Frees the handle and its block, locked or not.
inline constexpr Call<21, 50, void(Handle handle)> ReleaseHandle;
/// ReleaseHandle, storing the memory error in `*outcome` if given, and answering `outcome`.
inline constexpr Call<21, 71, Error*(Handle handle, Error* outcome)> ReleaseHandleReportError;

/// The size of the handle's block; 0 for an empty or unknown handle.
inline constexpr Call<21, 52, int32_t(Handle handle)> HandleLogicalSize;
/// Keeps the contents. A locked block grows only where it stands; an empty handle gets a new block.
inline constexpr Call<21, 51, void(Handle handle, int32_t size)> ResizeHandle;
/// Frees the block and gives the handle a new, uninitialised one. kHandleLocked for a locked handle.
inline constexpr Call<21, 54, void(Handle handle, int32_t size)> ReplaceHandleBlock;
/// Frees the block and keeps the handle. kHandleLocked for a locked handle.
inline constexpr Call<21, 56, void(Handle handle)> EmptyHandle;
/// The handle whose block starts at `block`; null with kBlockHasNoHandle when there is none.
inline constexpr Call<21, 13, Handle(const void* block)> FindHandleForBlock;

// The HandleState bits.

/// Keeps the block where it is until UnlockHandle. Locks are not counted.
inline constexpr Call<21, 25, void(Handle handle)> LockHandle;
/// The same as LockHandle.
inline constexpr Call<21, 29, void(Handle handle)> LockHandleInPlace;
/// LockHandle, storing the memory error in `*outcome` if given, and answering `outcome`.
inline constexpr Call<21, 69, Error*(Handle handle, Error* outcome)> LockHandleReportError;
/// Lets the block move again.
inline constexpr Call<21, 26, void(Handle handle)> UnlockHandle;
/// UnlockHandle, storing the memory error in `*outcome` if given, and answering `outcome`.
inline constexpr Call<21, 70, Error*(Handle handle, Error* outcome)> UnlockHandleReportError;
/// Lets the block be purged when room runs short; the handle then becomes empty.
inline constexpr Call<21, 27, void(Handle handle)> MarkHandlePurgeable;
/// Keeps the block from being purged.
inline constexpr Call<21, 28, void(Handle handle)> MarkHandleUnpurgeable;
/// Marks the handle as a resource's.
inline constexpr Call<21, 57, void(Handle handle)> MarkHandleResource;
/// Clears that mark.
inline constexpr Call<21, 58, void(Handle handle)> ClearHandleResource;
/// All eight bits, for SetHandleState to put back.
inline constexpr Call<21, 59, int8_t(Handle handle)> GetHandleState;
/// Puts back all eight bits that GetHandleState answered. Unknown handles are ignored, as by the calls above.
inline constexpr Call<21, 60, void(Handle handle, int8_t state)> SetHandleState;

// Copying. These answer their outcome; a null argument is refused without touching the memory error.

/// Replaces `*handle` by a new handle with the same bytes, or by null on failure. The original lives on.
inline constexpr Call<21, 91, Error(Handle* handle)> DuplicateHandleInPlace;
/// Makes `handle` hold exactly these bytes, which may lie in its own block. A handle that cannot take their size keeps
/// what it held.
inline constexpr Call<21, 92, Error(const void* source, Handle handle, int32_t count)> SetHandleBytes;
/// `*result` becomes a new handle that holds a copy of the bytes, or null on failure.
inline constexpr Call<21, 93, Error(const void* source, Handle* result, int32_t count)> HandleFromBytes;
/// Appends the bytes of `source` to `destination`. kNullHandle for a null one, kBadParameter for a released source.
inline constexpr Call<21, 94, Error(Handle source, Handle destination)> AppendHandleToHandle;
/// Appends the bytes, which may lie in the handle's own block. kNullHandle for a null handle.
inline constexpr Call<21, 95, Error(const void* source, Handle handle, int32_t count)> AppendBytesToHandle;
/// The ranges may overlap. Leaves the memory error alone.
inline constexpr Call<21, 62, void(const void* source, void* destination, int32_t count)> MoveBytes;
/// The same as MoveBytes.
inline constexpr Call<21, 63, void(const void* source, void* destination, int32_t count)> MoveBytesData;

// Fixed blocks.

/// A new block that never moves; null when there is no room.
inline constexpr Call<21, 15, void*(int32_t size)> AllocatePointerBlock;
/// The same as AllocatePointerBlock.
inline constexpr Call<21, 16, void*(int32_t size)> AllocateSystemPointer;
/// A new fixed block filled with zeros; null when there is no room.
inline constexpr Call<21, 17, void*(int32_t size)> AllocateClearedPointer;
/// The same as AllocateClearedPointer.
inline constexpr Call<21, 18, void*(int32_t size)> AllocateClearedSystemPointer;
/// Given the block of a handle, releases that handle.
inline constexpr Call<21, 47, void(void* block)> ReleasePointer;
/// The size of the block; 0 for one that the memory manager did not make.
inline constexpr Call<21, 48, int32_t(const void* block)> GetPointerSize;
/// Resizes the block where it stands. Answers the new size, or 0 when it cannot.
inline constexpr Call<21, 49, int32_t(void* block, int32_t size)> SetPointerSize;

// Room. The budget follows from the machine's memory, and no call sets it. It only decides when to purge: a request is
// refused only when Windows has no room for the block, which in a 32-bit process can come while much of the budget is
// left.

/// What is left of the budget, not the largest block that can be had. All five calls answer the same figure.
inline constexpr Call<21, 20, int32_t()> GetFreeBytes;
/// The same figure.
inline constexpr Call<21, 21, int32_t()> GetFreeBytes_Sel21;
/// The same figure.
inline constexpr Call<21, 32, int32_t()> GetLargestFreeBytes;
/// The same figure.
inline constexpr Call<21, 39, int32_t()> GetFreeBytesTotal;
/// The same figure.
inline constexpr Call<21, 40, int32_t()> GetFreeBytes_Sel40;
/// Stores what would be free with every purgeable block gone through both arguments, and answers the first.
inline constexpr Call<21, 61, int32_t*(int32_t* total, int32_t* contiguous)> GetReclaimableSpace;

/// As the count of PurgeBytes: purge everything that can be purged.
inline constexpr int32_t kPurgeEverything = 0x800000;
/// Purges handles, newest first, until the purgeable ones met (locked ones too) add up to `count` bytes.
inline constexpr Call<21, 37, void(int32_t count)> PurgeBytes;
/// The same as PurgeBytes.
inline constexpr Call<21, 38, void(int32_t count)> PurgeBytes_Sel38;
/// Purges everything that can be purged and answers the free bytes. `*growth`, if given, becomes 0.
inline constexpr Call<21, 31, int32_t(int32_t* growth)> PurgeAllAndGetFreeBytes;
/// The same as PurgeAllAndGetFreeBytes.
inline constexpr Call<21, 43, int32_t(int32_t* growth)> PurgeAllAndGetFreeBytes_Sel43;
/// The same as PurgeAllAndGetFreeBytes.
inline constexpr Call<21, 44, int32_t(int32_t* growth)> PurgeAllAndGetFreeBytes_Sel44;

// Zones. There is one heap, so every query answers kZoneToken and choosing a zone changes nothing.

inline constexpr uint32_t kZoneToken = 0xEEEEEEEE;
/// kZoneToken.
inline constexpr Call<21, 2, uint32_t()> GetSystemZoneToken;
/// kZoneToken.
inline constexpr Call<21, 3, uint32_t()> GetHostZoneToken;
/// kZoneToken.
inline constexpr Call<21, 7, uint32_t()> GetCurrentZoneToken;
/// kZoneToken, for any handle.
inline constexpr Call<21, 12, uint32_t(Handle handle)> GetHandleZoneToken;
/// kZoneToken, for any block.
inline constexpr Call<21, 19, uint32_t(const void* block)> GetPointerZoneToken;
/// Changes nothing.
inline constexpr Call<21, 34, void(uint32_t zone)> SetCurrentZoneToken;

// Calls that need no work on this heap. They only clear the memory error; the two echoes answer their argument.

/// Reserves nothing.
inline constexpr Call<21, 41, void(int32_t count)> ReserveBytes;
/// Reserves nothing.
inline constexpr Call<21, 42, void(int32_t count)> ReserveSystemBytes;
/// Does nothing to the handle.
inline constexpr Call<21, 46, void(Handle handle)> HandleHintNoOp_Sel46;
/// Does nothing and answers 0; the seven that follow do nothing either.
inline constexpr Call<21, 1, int32_t()> MemoryNoOp_Sel01;
/// Does nothing and answers 0.
inline constexpr Call<21, 4, int32_t()> MemoryNoOp_Sel04;
/// Does nothing and answers 0.
inline constexpr Call<21, 5, int32_t()> MemoryNoOp_Sel05;
/// Does nothing.
inline constexpr Call<21, 33, void(Word, Word, Word, Word)> MemoryNoOp_Sel33;
/// Does nothing.
inline constexpr Call<21, 45, void(Word)> MemoryNoOp_Sel45;
/// Does nothing.
inline constexpr Call<21, 64, void()> MemoryNoOp_Sel64;
/// Does nothing.
inline constexpr Call<21, 66, void()> MemoryNoOp_Sel66;
/// Does nothing.
inline constexpr Call<21, 67, void(Word)> MemoryNoOp_Sel67;
/// Answers `value`.
inline constexpr Call<21, 35, Word(Word value)> MemoryEcho_Sel35;
/// Answers `value`.
inline constexpr Call<21, 36, Word(Word value)> MemoryEcho_Sel36;

}  // namespace hvml
