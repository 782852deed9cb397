// Counts the heap allocations of a native program, to show that a routine makes none.
#pragma once

#include <cstdint>

namespace hvml::bench {

/// How many times malloc, calloc, realloc or operator new has been called so far in this process.
uint64_t HeapAllocations();

/// Counts the allocations made between its construction and `PerRun`.
class AllocationCounter {
 public:
  /// The allocations since construction, divided among `runs`.
  double PerRun(int64_t runs) const { return static_cast<double>(HeapAllocations() - start_) / runs; }

 private:
  uint64_t start_ = HeapAllocations();
};

}  // namespace hvml::bench
