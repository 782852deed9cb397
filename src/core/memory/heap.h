#pragma once

#include <windows.h>

#include <array>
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
  /// A large block goes back to the system when it is freed, and the next has to be paged in afresh: for a frame of
  /// video that costs more than reading and drawing it. So the last few are kept for requests of about their size.
  struct Spare {
    void* raw = nullptr;
    SIZE_T size = 0;
  };

  void* TakeSpare(SIZE_T request);
  void FreeOrKeep(void* raw, SIZE_T size);
  bool FreeSpares();

  HANDLE heap_ = nullptr;
  std::array<Spare, 4> spares_;  ///< The newest first.
};

}  // namespace hvml::memory
