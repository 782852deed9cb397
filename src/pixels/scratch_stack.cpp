/*
 * Hands out zeroed memory from a static first chunk and, once that is full, from heap chunks
 * linked back to it. A ScratchMark notes the current chunk and its fill level, and its destructor
 * frees newer chunks and restores that level, so marks must end in the reverse order of their
 * creation.
 */
#include "pixels/scratch_stack.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "support/allocation_faults.h"

namespace hvml::pixels {

struct alignas(8) ScratchChunk {
  ScratchChunk* previous;
  uint8_t* data;
  size_t size;
  size_t used;
};

namespace {

constexpr size_t kAlignment = alignof(ScratchChunk);
/// Enough for any transfer of ordinary width, so that those never reach the heap.
constexpr size_t kFirstChunkBytes = 64 * 1024;
/// Spare room in a new chunk, so that a burst of small requests grows the stack once.
constexpr size_t kGrowthSlackBytes = 1024;
// Keeps the rounding, the slack and the chunk header from overflowing size_t, even one of 32 bits.
constexpr uint64_t kLargestRequest = 1 << 30;

alignas(kAlignment) uint8_t gFirstBytes[kFirstChunkBytes];
ScratchChunk gFirstChunk = {.data = gFirstBytes, .size = kFirstChunkBytes};
ScratchChunk* gCurrent = &gFirstChunk;

bool ScratchGrow(size_t needed) {
  if (AllocationRefused()) return false;
  const size_t size = needed + kGrowthSlackBytes;
  auto* block = static_cast<uint8_t*>(std::malloc(sizeof(ScratchChunk) + size));
  if (!block) return false;
  gCurrent = new (block) ScratchChunk{.previous = gCurrent, .data = block + sizeof(ScratchChunk), .size = size};
  return true;
}

// The first chunk is static and must never reach free. If the walk ends there without meeting
// `chunk`, the fill level stays untouched.
void ScratchRelease(const ScratchChunk* chunk, size_t used) {
  while (gCurrent != chunk && gCurrent != &gFirstChunk) std::free(std::exchange(gCurrent, gCurrent->previous));
  if (gCurrent == chunk) gCurrent->used = used;
}

}  // namespace

ScratchMark::ScratchMark() : chunk_(gCurrent), used_(gCurrent->used) {}

ScratchMark::~ScratchMark() { ScratchRelease(chunk_, used_); }

void* ScratchAllocBytes(uint64_t size) {
  if (size > kLargestRequest) return nullptr;
  // Rounds up to whole alignment units, so the next request starts aligned too: 13 bytes take 16.
  const size_t taken = (static_cast<size_t>(size) + kAlignment - 1) / kAlignment * kAlignment;
  if (gCurrent->size - gCurrent->used < taken && !ScratchGrow(taken)) return nullptr;

  uint8_t* bytes = gCurrent->data + gCurrent->used;
  gCurrent->used += taken;
  return std::memset(bytes, 0, taken);
}

void ForgetScratchStack() { ScratchRelease(&gFirstChunk, 0); }

}  // namespace hvml::pixels
