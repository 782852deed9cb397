// Which source rows, or columns, make up each destination row or column of a scaled copy.
#pragma once

#include <algorithm>
#include <cstdint>

namespace hvml::pixels {

/// Consecutive source rows or columns; never none.
struct SourceGroup {
  int first;
  int count;

  int End() const { return first + count; }
  friend bool operator==(SourceGroup, SourceGroup) = default;
};

/// Walks one axis by an integer error term: taking a source position adds twice the destination's extent to it, and
/// producing a destination position subtracts twice the source's.
class AxisStepper {
 public:
  /// Maps `source` onto `destinationExtent` positions, of which the first `skipped` are not wanted. Only what lies
  /// inside `readable` is ever answered.
  AxisStepper(SourceGroup source, int destinationExtent, int skipped, SourceGroup readable)
      : gain_(2 * destinationExtent), cost_(2 * source.count), readable_(readable), next_(source.first) {
    error_ = destinationExtent < source.count ? destinationExtent - cost_ : -source.count;
    if (skipped > 0) StepRatio(skipped);
  }

  SourceGroup Next() {
    if (error_ < 0 || group_.count == 0) TakeGroup();
    error_ -= cost_;
    return group_;
  }

 private:
  /// Jumps to where `skipped` steps would lead, with one division. At a tie it takes the later source position.
  void StepRatio(int skipped) {
    const int64_t beforeLast = error_ - int64_t{skipped - 1} * cost_;
    int64_t taken = (gain_ - beforeLast - 1) / gain_;
    error_ = static_cast<int>(beforeLast - cost_ + taken * gain_);
    if (error_ > 0) {
      --taken;
      error_ -= gain_;
    }
    next_ += static_cast<int>(taken);
  }

  void TakeGroup() {
    const int first = std::clamp(next_, readable_.first, readable_.End() - 1);
    do {
      ++next_;
      error_ += gain_;
    } while (error_ < 1);
    group_ = {first, std::clamp(next_, first + 1, readable_.End()) - first};
  }

  int gain_;
  int cost_;
  int error_;
  SourceGroup readable_;
  int next_;
  SourceGroup group_ = {};
};

}  // namespace hvml::pixels
