// Stands in front of the C library's allocator, which operator new also calls.
#include "harness/allocations.h"

#include <atomic>
#include <cstddef>

extern "C" {
// Replaces malloc, calloc and realloc for the whole program: each adds one to a shared counter,
// then passes the request to glibc under its __libc_ name, since calling the plain name would
// recurse.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace hvml::bench {
namespace {
// Zero before any constructor runs, so early allocations count too.
std::atomic<uint64_t> gAllocations;
}

uint64_t HeapAllocations() { return gAllocations.load(std::memory_order_relaxed); }

}  // namespace hvml::bench

using hvml::bench::gAllocations;

extern "C" {
void* malloc(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
}
