// What every clock keeps for a callback, and the part of its behaviour that does not depend on how time passes.
#pragma once

#include <optional>

#include "core/handles.h"
#include "hvml/clocks.h"

namespace hvml::clocks {

/// To be used under the time lock.
struct ClockCallback : TimeCallbackHeader {
  TimeBase base = nullptr;
  uint16_t kind = 0;
  bool armed = false;
  uint16_t trigger = 0;
  int64_t target = 0;   ///< For kCallbackAtTime, in the scale of the base.
  Fixed threshold = 0;  ///< For kCallbackAtRate.

  /// The kind in a callback's type; nothing if there is no such kind.
  static std::optional<uint16_t> KindOf(uint16_t type);

  /// Takes the parameters of ClockArmCallback, and asks to hear of the changes that matter to its kind.
  void Arm(int32_t param1, int32_t param2, int32_t param3);
  Error Disarm();

  bool WaitsForTime() const { return kind == kCallbackAtTime || kind == kCallbackAtExtremes; }
  /// Whether it is armed and waits for a rate like the one that its base has now.
  bool RateConditionHolds() const;
  /// How far its base has yet to move in the direction of `rate`, in the scale of `now`: 0 once the target is passed,
  /// and nothing if the callback does not fire that way.
  std::optional<int64_t> DistanceToTarget(const TimeRecord& now, Fixed rate) const;
};

/// A clock's record of a new callback of `base`, which is its own clock record; null for a type of no kind, or when
/// there is no room.
template <typename Record>
Record* NewClockCallback(TimeBase base, uint16_t type) {
  const std::optional<uint16_t> kind = ClockCallback::KindOf(type);
  Record* callback = kind ? NewObject<Record>() : nullptr;
  if (!callback) return nullptr;
  callback->clockRecord = callback;
  callback->base = base;
  callback->kind = *kind;
  return callback;
}

/// The storage of a clock, or its head.
struct ClockStorage {
  TimeBase base = nullptr;

  ClockStorage() = default;
  ClockStorage(const ClockStorage&) = delete;
  /// Cancels the callbacks of the base that it drives.
  ~ClockStorage();

  Error SetTimeBase(TimeBase driven) {
    base = driven;
    return Error::kNone;
  }
};

}  // namespace hvml::clocks
