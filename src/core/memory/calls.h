// The routines behind the calls of hvml/memory.h.
#pragma once

#include "hvml/memory.h"

namespace hvml::memory {

// Calls that return a pointer have no room for an error; StartToolboxStateBlock, for one, asks for
// it right after allocating.
Error GetMemoryError();

Handle AllocateHandle(int32_t size);
Handle AllocateClearedHandle(int32_t size);
Handle AllocateEmptyHandle();
void ReleaseHandle(Handle handle);
int32_t HandleLogicalSize(Handle handle);
void ResizeHandle(Handle handle, int32_t size);
void ReplaceHandleBlock(Handle handle, int32_t size);
void EmptyHandle(Handle handle);
Handle FindHandleForBlock(const void* block);

// The record keeps its state unsigned, so a state with the top bit set reads as negative here:
// 0x80 is -128.
int8_t GetHandleState(Handle handle);
/// Gives the bits of `mask` the values that they have in `bits`.
void ChangeHandleState(Handle handle, uint8_t mask, uint8_t bits);

// The parameter is a pointer to the handle, so the caller's variable can receive another one.
Error DuplicateHandleInPlace(Handle* handle);
Error SetHandleBytes(const void* source, Handle handle, int32_t count);
// The new handle comes back through `result`, as the return value is the error.
Error HandleFromBytes(const void* source, Handle* result, int32_t count);
Error AppendHandleToHandle(Handle source, Handle destination);
Error AppendBytesToHandle(const void* source, Handle handle, int32_t count);

void* AllocatePointerBlock(int32_t size);
void* AllocateClearedPointer(int32_t size);
void ReleasePointer(void* block);
int32_t GetPointerSize(const void* block);
int32_t SetPointerSize(void* block, int32_t size);

int32_t GetFreeBytes();
void PurgeBytes(int32_t count);

}  // namespace hvml::memory
