// Handles made of bytes, and the bytes that handles hold, for tests that look inside them.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/handles.h"
#include "harness/test.h"
#include "hvml/memory.h"
#include "support/bytes.h"

namespace hvml {

/// A new handle that holds a copy of the bytes. The test releases it, or leaves it for the library's stop.
inline Handle HandleOf(ByteView bytes) {
  const Handle handle = AllocateHandle(static_cast<int32_t>(bytes.size()));
  REQUIRE(handle);
  std::ranges::copy(bytes, handle.Data());
  return handle;
}
inline Handle HandleOf(std::string_view text) { return HandleOf(AsBytes(text)); }

/// A copy of what a handle holds.
inline Bytes Contents(Handle handle) { return {BytesOf(handle).begin(), BytesOf(handle).end()}; }

}  // namespace hvml
