// The temporaries of a drawing call: taken by moving a pointer, and given back all at once. Used under the API lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "support/result.h"
#include "support/scope.h"

namespace hvml::pixels {

/// Gives back, at the end of its scope, everything that ScratchAlloc has handed out since its beginning.
class [[nodiscard]] ScratchMark : Pinned {
 public:
  ScratchMark();
  ~ScratchMark();

 private:
  struct ScratchChunk* chunk_;
  size_t used_;
};

/// Zeroed bytes, aligned for any plain value; null when the stack is full and cannot grow.
void* ScratchAllocBytes(uint64_t size);

/// `count` zeroed items, which live as long as the innermost ScratchMark.
template <typename T>
Result<std::span<T>> ScratchAlloc(size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  void* items = ScratchAllocBytes(uint64_t{count} * sizeof(T));
  if (!items) return Error::kScratchExhausted;
  return std::span(static_cast<T*>(items), count);
}

/// Empties the stack, also of what a call that faulted never gave back.
void ForgetScratchStack();

}  // namespace hvml::pixels
