// Bytes that end where memory stops being readable, so that a read past them faults at once.
#pragma once

#include <windows.h>

#include <algorithm>

#include "harness/test.h"
#include "support/bytes.h"
#include "support/scope.h"

namespace hvml {

/// `bytes` placed against a page that cannot be read.
class AgainstUnreadable : Pinned {
 public:
  explicit AgainstUnreadable(ByteView bytes) {
    pages_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
    REQUIRE(pages_);
    REQUIRE(VirtualAlloc(pages_, kPage, MEM_COMMIT, PAGE_READWRITE));
    data_ = pages_ + kPage - bytes.size();
    std::ranges::copy(bytes, data_);
  }
  ~AgainstUnreadable() { VirtualFree(pages_, 0, MEM_RELEASE); }

  uint8_t* Data() const { return data_; }

 private:
  static constexpr size_t kPage = 0x10000;
  uint8_t* pages_;
  uint8_t* data_;
};

}  // namespace hvml
