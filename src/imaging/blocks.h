// Handles that the imaging layer is given, or copies between records.
#pragma once

#include <initializer_list>

#include "core/handles.h"
#include "core/memory/memory.h"

namespace hvml::imaging {

/// How far a record in this handle may be read. A caller may pass the address of a pointer of its own as a handle; only
/// the record itself can then tell.
inline size_t ReadableBytes(Handle handle) { return memory::IsLiveHandle(handle) ? BytesOf(handle).size() : SIZE_MAX; }

/// Gives `destination` the size and the bytes of `source`. Does nothing when either is null.
inline Error CopyHandleContents(Handle source, Handle destination) {
  if (!source || !destination || source == destination) return Error::kNone;
  HandleLock lock(source);
  const ByteView bytes = BytesOf(source);
  return bytes.empty() ? TryResizeHandle(destination, 0) : SetHandleBytes(bytes.data(), destination, bytes.size());
}

/// Releases those of the handles that are not null.
template <typename... Handles>
void ReleaseHandles(Handles... handles) {
  for (const Handle handle : {Handle(handles)...}) {
    if (handle) ReleaseHandle(handle);
  }
}

/// A cleared record whose first field holds its size; null when there is no room.
template <typename Record>
Record** AllocSizedRecordHandle() {
  Record** record = AllocateRecordHandle<Record>();
  if (record) (*record)->size = sizeof(Record);
  return record;
}

/// Whether a low-memory global holds a handle yet.
inline bool IsSet(Handle global) { return global && reinterpret_cast<intptr_t>(global.As<void>()) != -1; }

}  // namespace hvml::imaging
