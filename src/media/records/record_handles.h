// What the three kinds of record have in common: a tagged, dated object in the block of a handle.
#pragma once

#include "core/memory/memory.h"
#include "hvml/dates.h"
#include "media/records/records.h"

namespace hvml::media {

/// Null when there is no room.
template <typename Record>
Record** NewRecord() {
  Record** handle = AllocateRecordHandle<Record>();
  if (!handle) return nullptr;
  auto& header = (new (*handle) Record())->header;
  CurrentSecondsSince1904(&header.creationTime);
  header.modificationTime = header.creationTime;
  return handle;
}

template <typename Record>
void DisposeRecord(Record** handle) {
  (*handle)->~Record();
  ReleaseHandle(handle);
}

inline bool IsTaggedHandle(Handle handle, FourCc tag, size_t leastBytes) {
  return memory::IsLiveHandle(handle) && BytesOf(handle).size() >= leastBytes && *handle.Data<FourCc>() == tag;
}

}  // namespace hvml::media
