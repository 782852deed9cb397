#pragma once

#include <windows.h>

#include <cstdint>

namespace hvml::memory {

/// The library's private Win32 heap. Not serialised: the memory manager guards it.
///
/// The checked build surrounds each block with guard bytes, which is why a block's size is asked for again whenever
/// the block comes back.
class Heap {
 public:
  enum class Moving : bool { kForbidden, kAllowed };

  bool Create();
  /// Frees every block at once.
  void Destroy();
  bool Exists() const { return heap_ != nullptr; }

  uint8_t* Allocate(int32_t size);
  /// The block's address afterwards; null, with the block unchanged, when there is no room.
  uint8_t* Resize(uint8_t* block, int32_t oldSize, int32_t newSize, Moving moving);
  void Free(uint8_t* block, int32_t size);

  /// In the checked build, ends the process if anything has written just outside the block.
  static void CheckGuards(const uint8_t* block, int32_t size);

 private:
  HANDLE heap_ = nullptr;
};

}  // namespace hvml::memory
