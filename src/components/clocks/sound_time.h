// Time as the sound output keeps it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hvml::clocks {

/// Runs with real time, and is corrected once a second by how much sound the last five seconds have played.
/// `now` is a count of real microseconds, which may wrap, and moves in steps of a millisecond.
class SoundTime {
 public:
  /// In microseconds: 0 until the first report, and from then on more than the last answer, unless so many reads
  /// within one step of `now` have reached the step's end, where they stay.
  uint64_t Read(uint32_t now);

  /// The output has played `position` frames in all, at a nominal 16.16 `rate`.
  void Report(uint32_t now, int64_t position, uint32_t rate);

 private:
  static constexpr size_t kSlotCount = 5;

  /// About a second of reports.
  struct Slot {
    uint32_t start;
    uint32_t elapsed;
    uint32_t frames;
  };

  bool CountFrames(uint32_t now, int64_t position, uint32_t rate);
  void Correct(uint32_t now, uint32_t rate);

  bool started_ = false;
  bool windowIsFull_ = false;
  uint32_t stamp_ = 0;
  uint64_t timeAtStamp_ = 0;
  uint64_t lastAnswer_ = 0;
  uint32_t lastReport_ = 0;
  int64_t lastPosition_ = 0;
  std::array<Slot, kSlotCount> slots_ = {};
  size_t current_ = 0;
};

}  // namespace hvml::clocks
