/*
 * Allocates, resizes and frees blocks in a private Win32 heap, and keeps up to four large freed
 * ones for reuse. Dress turns what the heap gave into the block that callers see, and Resize and
 * Free step back by kBytesBefore to find it again. Callers must pass a block's current size,
 * because the trailing guard and the request size are derived from it.
 */
#include "core/memory/heap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace hvml::memory {
namespace {

#ifdef HVML_CHECKED
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif

constexpr SIZE_T kInitialHeapBytes = 0x100000;
constexpr SIZE_T kSmallestSpare = 0x40000;
constexpr SIZE_T kLargestSpare = 0x400000;

// Eight bytes, so that the block keeps the 8-byte alignment of the heap's own address.
constexpr uint32_t kBytesBefore = kChecked ? 8 : 0;
/// Never less than a word: code that works in whole words may read that far past a block's end.
constexpr uint32_t kBytesAfter = kChecked ? 8 : 4;

constexpr uint8_t kGuardByte = 0xFD;
constexpr uint8_t kUninitializedByte = 0xCD;
constexpr uint8_t kFreedByte = 0xDD;

// The sum is unsigned: even the largest int32_t plus 16 guard bytes fits in 32 bits.
constexpr SIZE_T RequestFor(int32_t size) { return kBytesBefore + static_cast<uint32_t>(size) + kBytesAfter; }

/// The block within what the heap gave, of which the first `keptSize` bytes hold data already.
uint8_t* Dress(void* raw, int32_t keptSize, int32_t size) {
  if (!raw) return nullptr;
  uint8_t* block = static_cast<uint8_t*>(raw) + kBytesBefore;
  if constexpr (kChecked) {
    std::memset(raw, kGuardByte, kBytesBefore);
    // Marks only the new part: growing from 100 to 150 bytes fills the last 50, and shrinking
    // fills none.
    if (size > keptSize) std::memset(block + keptSize, kUninitializedByte, size - keptSize);
    std::memset(block + size, kGuardByte, kBytesAfter);
  }
  return block;
}

}  // namespace

bool Heap::Create() {
  // A maximum size of zero lets the heap grow as needed.
  heap_ = HeapCreate(HEAP_NO_SERIALIZE, kInitialHeapBytes, 0);
  return Exists();
}

void Heap::Destroy() {
  // The spares lie in this heap and go with it; the reset then drops the pointers to them.
  if (heap_) HeapDestroy(heap_);
  *this = {};
}

uint8_t* Heap::Allocate(int32_t size) {
  if (!heap_) return nullptr;
  // A reused spare still holds its old data in the ordinary build, so callers must not expect
  // cleared memory.
  void* raw = TakeSpare(RequestFor(size));
  if (!raw) raw = HeapAlloc(heap_, HEAP_NO_SERIALIZE, RequestFor(size));
  // The last resort: give the spares back to the heap and try once more.
  if (!raw && FreeSpares()) raw = HeapAlloc(heap_, HEAP_NO_SERIALIZE, RequestFor(size));
  return Dress(raw, 0, size);
}

uint8_t* Heap::Resize(uint8_t* block, int32_t oldSize, int32_t newSize, Moving moving) {
  CheckGuards(block, oldSize);
  // When moving is forbidden, the heap may only resize in place, and fails if the space behind the
  // block is taken.
  const DWORD flags = HEAP_NO_SERIALIZE | (moving == Moving::kAllowed ? 0 : HEAP_REALLOC_IN_PLACE_ONLY);
  return Dress(HeapReAlloc(heap_, flags, block - kBytesBefore, RequestFor(newSize)), oldSize, newSize);
}

void Heap::Free(uint8_t* block, int32_t size) {
  // Comes before the fill and before the heap takes the block back, while the guards can still be
  // read.
  CheckGuards(block, size);
  if constexpr (kChecked) std::memset(block, kFreedByte, size);
  FreeOrKeep(block - kBytesBefore, RequestFor(size));
}

void* Heap::TakeSpare(SIZE_T request) {
  if (request < kSmallestSpare) return nullptr;
  for (Spare& spare : spares_) {
    // Accepts at most a quarter of waste: a request of 1,000,000 bytes takes a spare of up to
    // 1,250,000. The exchange empties the place.
    if (spare.size >= request && spare.size - request <= request / 4) return std::exchange(spare, {}).raw;
  }
  return nullptr;
}

void Heap::FreeOrKeep(void* raw, SIZE_T size) {
  if (size >= kSmallestSpare && size <= kLargestSpare) {
    // What makes way is a vacant place, or else the oldest.
    const auto yielding =
        std::find_if(spares_.begin(), spares_.end() - 1, [](const Spare& spare) { return !spare.raw; });
    // Brings the yielding place to the front and moves those before it back by one, which keeps
    // the order of age: with A, B, C, D held, freeing E leaves E, A, B, C and releases D.
    std::rotate(spares_.begin(), yielding, yielding + 1);
    // The heap is asked for the real size, since a block that was itself a reused spare may be
    // larger than its request. What comes out is null if the place was vacant.
    raw = std::exchange(spares_.front(), {raw, HeapSize(heap_, HEAP_NO_SERIALIZE, raw)}).raw;
  }
  if (raw) HeapFree(heap_, HEAP_NO_SERIALIZE, raw);
}

bool Heap::FreeSpares() {
  bool freed = false;
  // The array is emptied as the loop starts, so no freed block stays listed.
  for (const Spare& spare : std::exchange(spares_, {})) {
    if (spare.raw) freed = HeapFree(heap_, HEAP_NO_SERIALIZE, spare.raw);
  }
  return freed;
}

void Heap::CheckGuards(const uint8_t* block, int32_t size) {
  if constexpr (kChecked) {
    const auto intact = [](const uint8_t* guard, uint32_t count) {
      return std::all_of(guard, guard + count, [](uint8_t byte) { return byte == kGuardByte; });
    };
    // Both guards are compared byte by byte; in the ordinary build the whole check compiles to
    // nothing.
    if (intact(block - kBytesBefore, kBytesBefore) && intact(block + size, kBytesAfter)) return;
    std::fprintf(stderr, "Something wrote outside the block of %d bytes at %p.\n", size, block);
    __builtin_trap();
  }
}

}  // namespace hvml::memory
