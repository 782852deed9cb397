// The memory of a screen that a test makes up, and what has been asked of it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace hvml {

struct FakeScreen {
  // Small enough that the speed of its memory is not measured.
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 96;

  DWORD bitCount = 32;
  DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight);
  /// What the next attempt at access fails with.
  HRESULT failure = 0;

  int accesses = 0;
  int openAccesses = 0;
  int openObjects = 0;

  int RowBytes() const { return kWidth * sizeof pixels[0]; }

  HRESULT Begin() {
    if (failure) return std::exchange(failure, 0);
    ++accesses;
    ++openAccesses;
    return 0;
  }
};

}  // namespace hvml
