#pragma once

#include <algorithm>

#include "hvml/regions.h"
#include "support/buffer.h"

namespace hvml::compression {

/// A region as it once was, to tell whether it has changed. It makes no call, so any thread may use it.
class RegionSnapshot {
 public:
  /// Null is a region like any other.
  bool Matches(RegionHandle region) const { return isTaken_ && std::ranges::equal(bytes_, BytesIn(region)); }

  /// Answers whether the region differs from the one before.
  bool Update(RegionHandle region) {
    if (Matches(region)) return false;
    isTaken_ = bytes_.Assign(BytesIn(region));
    return true;
  }

  void Forget() { isTaken_ = false; }

 private:
  static std::span<const uint8_t> BytesIn(RegionHandle region) {
    if (!region || !*region) return {};
    return {reinterpret_cast<const uint8_t*>(*region), std::max<size_t>((*region)->size, sizeof(RegionRecord))};
  }

  Buffer<uint8_t> bytes_;
  bool isTaken_ = false;
};

}  // namespace hvml::compression
