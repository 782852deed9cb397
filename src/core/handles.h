// Ownership and guards for blocks of the memory manager.
#pragma once

#include <new>
#include <utility>

#include "hvml/memory.h"
#include "support/bytes.h"
#include "support/scope.h"

namespace hvml {

/// The bytes of a handle, until it is next resized or purged; none for a null, empty or released handle.
inline ByteSpan BytesOf(Handle handle) {
  const int32_t size = handle ? HandleLogicalSize(handle) : 0;
  return size > 0 ? ByteSpan(handle.Data(), size) : ByteSpan();
}

/// ResizeHandle, answering its outcome.
inline Error TryResizeHandle(Handle handle, int64_t size) {
  ResizeHandle(handle, size >= 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : -1);
  return GetMemoryError();
}

/// A zeroed handle with room for one record and `extraBytes` behind it; null when there is no room.
template <typename Record>
Record** AllocateRecordHandle(int32_t extraBytes = 0) {
  return AllocateClearedHandle(sizeof(Record) + extraBytes).As<Record>();
}

/// Makes an object in a fixed block; null when there is no room.
template <typename T, typename... Arguments>
T* NewObject(Arguments&&... arguments) {
  void* block = AllocateClearedPointer(sizeof(T));
  return block ? new (block) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template <typename T>
void DisposeObject(T* object) {
  if (!object) return;
  object->~T();
  ReleasePointer(object);
}

/// Owns something that `kRelease` gives back, unless it is null: `Owned<RegionHandle, DisposeRegion>`.
template <typename T, auto kRelease>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T value) : value_(value) {}
  Owned(Owned&& other) noexcept : value_(other.Take()) {}
  Owned& operator=(Owned&& other) noexcept {
    Reset(other.Take());
    return *this;
  }
  ~Owned() { Reset(); }

  T Get() const { return value_; }
  explicit operator bool() const { return value_ != T{}; }

  /// Hands the ownership to the caller.
  [[nodiscard]] T Take() { return std::exchange(value_, T{}); }

  void Reset(T value = T{}) {
    if (const T old = std::exchange(value_, value); old != T{}) kRelease(old);
  }

  /// For a call that delivers its result through an argument.
  T* Out() {
    Reset();
    return &value_;
  }

 private:
  T value_{};
};

using OwnedHandle = Owned<Handle, ReleaseHandle>;
template <typename Record>
using OwnedHandleTo = Owned<Record**, ReleaseHandle>;
template <typename T>
using OwnedObject = Owned<T*, DisposeObject<T>>;

/// Keeps a handle's block in place, and unpurged, until the end of the scope. A null handle is allowed.
class [[nodiscard]] HandleLock : Pinned {
 public:
  explicit HandleLock(Handle handle) : handle_(handle) {
    if (!handle_) return;
    state_ = GetHandleState(handle_);
    LockHandle(handle_);
  }
  ~HandleLock() {
    if (handle_) SetHandleState(handle_, state_);
  }

 private:
  Handle handle_;
  int8_t state_ = 0;
};

}  // namespace hvml
