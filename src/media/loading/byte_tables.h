// Tables of how many bytes of a data reference must have arrived for each step of time to play.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// The elements of a handle that holds an array, until it is next resized.
template <typename T>
std::span<T> ArrayIn(Handle handle) {
  const ByteSpan bytes = BytesOf(handle);
  return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
}

/// Makes `handle` an array of zeros.
template <typename T>
Error ResetArray(Handle handle, int64_t count) {
  if (!handle || count > INT32_MAX) return Error::kOutOfMemory;
  TRY(TryResizeHandle(handle, count * sizeof(T)));
  std::ranges::fill(BytesOf(handle), 0);
  return Error::kNone;
}

template <typename T>
Result<OwnedHandle> NewArray(int64_t count) {
  OwnedHandle handle(AllocateHandle(0));
  TRY(ResetArray<T>(handle.Get(), count));
  return handle;
}

Result<int32_t> CountSteps(TimeValue start, TimeValue end, TimeValue step);

Error MediaTimeTable(Media media, Handle table, TimeValue start, TimeValue end, TimeValue step, int16_t first,
                     int16_t last, int32_t* stride);
Error BuildTrackByteTable(Track track, Handle table, TimeValue start, TimeValue end, TimeValue step, int16_t first,
                          int16_t last, int32_t* stride);

}  // namespace hvml::media
