#include "components/clocks/sound_time.h"

#include "support/checked.h"
#include "support/time_units.h"

namespace hvml::clocks {
namespace {

constexpr uint64_t kSecond = kMicrosecondsPerSecond;
constexpr int kRateFractionBits = 16;

}  // namespace

uint64_t SoundTime::Read(uint32_t now) {
  const uint64_t time = started_ ? timeAtStamp_ + (now - stamp_) : 0;
  if (lastAnswer_ == 0 || time > lastAnswer_) {
    lastAnswer_ = time;
  } else if (lastAnswer_ + 1 < time + kMicrosecondsPerMillisecond) {
    // Reads within one step of `now` rise by a microsecond each, but never past the step's end: a host that reads
    // more than a thousand times a millisecond, as one that turns its movies without a pause does, would otherwise
    // drive the clock by its reads, faster than the sound.
    ++lastAnswer_;
  }
  return lastAnswer_;
}

void SoundTime::Report(uint32_t now, int64_t position, uint32_t rate) {
  if (rate == 0) return;
  if (!std::exchange(started_, true)) slots_[current_].start = stamp_ = lastReport_ = now;
  if (!CountFrames(now, position, rate)) return;

  Slot& slot = slots_[current_];
  slot.elapsed = now - slot.start;
  if (slot.elapsed < kSecond) return;
  current_ = (current_ + 1) % kSlotCount;
  if (windowIsFull_ || current_ == 0) Correct(now, rate);
  slots_[current_] = {.start = now};
}

/// A position that lies back is another output's, which counts only once the one before has fallen silent.
bool SoundTime::CountFrames(uint32_t now, int64_t position, uint32_t rate) {
  const uint64_t silence = now - lastReport_;
  const bool goesOn = position >= lastPosition_;
  if (!goesOn && silence < kSecond / 2) return false;

  const uint64_t frames =
      goesOn ? WrappingSubtract(position, lastPosition_) : silence * (rate >> kRateFractionBits) / kSecond;
  slots_[current_].frames += static_cast<uint32_t>(frames);
  lastPosition_ = position;
  lastReport_ = now;
  return true;
}

void SoundTime::Correct(uint32_t now, uint32_t rate) {
  uint64_t frames = 0;
  uint64_t elapsed = 0;
  for (const Slot& slot : slots_) {
    frames += slot.frames;
    elapsed += slot.elapsed;
  }

  if (!std::exchange(windowIsFull_, true)) {
    // The first slot also counted the frames with which the output filled its buffers.
    frames -= slots_[0].frames;
    slots_[0].frames = static_cast<uint32_t>(frames / (kSlotCount - 1));
    frames += slots_[0].frames;
    timeAtStamp_ = elapsed * (kSlotCount - 1) / kSlotCount;
  }
  timeAtStamp_ += (frames << kRateFractionBits) * kSecond / rate / kSlotCount;
  stamp_ = now;
}

}  // namespace hvml::clocks
