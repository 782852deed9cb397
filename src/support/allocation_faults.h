// A seam that lets tests make one allocation fail, wherever in the library it falls.
#pragma once

#include <atomic>
#include <cstdint>

namespace hvml {

namespace allocation_faults {
/// How many allocations are still to come before the one that fails; 0 when none is to fail.
inline std::atomic<int32_t> gCountdown = 0;
}  // namespace allocation_faults

/// Asked by every allocation that can report failure, before it asks for memory: whether it is the one to fail, as
/// though memory had run out. It costs one load while no failure is waiting.
inline bool AllocationRefused() {
  int32_t left = allocation_faults::gCountdown.load(std::memory_order_relaxed);
  while (left > 0 && !allocation_faults::gCountdown.compare_exchange_weak(left, left - 1)) {
  }
  return left == 1;
}

}  // namespace hvml
