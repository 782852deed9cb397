// Clock components, which drive time bases and decide when their callbacks are due.
//
// The media layer holds its time lock while it calls a clock, and takes it in every call of time_bases.h and of this
// header. So a clock must hold no lock of its own while it makes one of those calls.
#pragma once

#include "hvml/component_call.h"
#include "hvml/time_bases.h"

namespace hvml {

inline constexpr FourCc kClockComponentType = "clok"_cc;
inline constexpr FourCc kMicrosecondClock = "micr"_cc;
inline constexpr FourCc kTickClock = "tick"_cc;
inline constexpr FourCc kCodecClock = "icm "_cc;
inline constexpr FourCc kSoundClock = "soun"_cc;

/// The component flag of a clock that runs at a constant rate, as a default clock must.
inline constexpr uint32_t kClockRateIsConstant = 1;

/// The changes of its time base that a clock wants to hear of for one marked callback.
enum ClockWishes : uint8_t { kWantsRateChanges = 1, kWantsTimeChanges = 2, kWantsStartStopChanges = 4 };

/// A callback has two records, the media layer's and the clock's. Both begin like this, and calls accept either.
struct TimeCallbackHeader {
  uint8_t wishes;
  uint8_t clockUse[7];
  TimeCallback owner;        ///< The media layer's record. The media layer fills this field and the next.
  TimeCallback clockRecord;  ///< The clock's record.
};
static_assert(OnTarget(sizeof(TimeCallbackHeader) == 16 && offsetof(TimeCallbackHeader, owner) == 8));

/// Fills in the value and the scale, which must never change.
inline constexpr ComponentCall<1, Error(TimeRecord* time)> ClockReadTime;
/// A new record of the clock's, or null for a type that it does not know.
inline constexpr ComponentCall<2, TimeCallback(TimeBase base, uint16_t type)> ClockNewCallback;
/// Withdraws and frees the clock's record. The media layer's record is its own.
inline constexpr ComponentCall<3, Error(TimeCallback callback)> ClockDisposeCallback;
/// The parameters are those of ScheduleTimeCallback.
inline constexpr ComponentCall<4, Error(TimeCallback callback, int32_t param1, int32_t param2, int32_t param3)>
    ClockArmCallback;
/// Disarms the callback, which stays the clock's until it is disposed.
inline constexpr ComponentCall<5, Error(TimeCallback callback)> ClockCancelCallback;
/// The base's rate changed: fires a callback whose condition now holds, and replans one that waits for a time.
inline constexpr ComponentCall<6, Error(TimeCallback callback)> ClockRateChanged;
/// The base's time jumped: fires a callback of kCallbackAtTimeJump, and replans one that waits for a time.
inline constexpr ComponentCall<7, Error(TimeCallback callback)> ClockTimeChanged;
/// Names the base that the clock drives from now on; null for none.
inline constexpr ComponentCall<8, Error(TimeBase base)> ClockSetTimeBase;
/// The base's start or stop time changed: replans a callback that waits for a time, or for the stop.
inline constexpr ComponentCall<9, Error(TimeCallback callback, bool startChanged, bool stopChanged)>
    ClockStartStopChanged;
/// A clock that refuses this runs at rate 1.
inline constexpr ComponentCall<10, Error(Fixed* rate)> ClockReadRate;
/// Only the codec clock has this. Its time, which starts at 0, changes in no other way, and a callback fires only when
/// the clock is set to its very time.
inline constexpr ComponentCall<0x101, Error(const TimeRecord* time)> CodecClockSetTime;

// What the media layer does for clocks.

/// Reports a callback due. It is disarmed, and runs at once or in its turn as its class says.
inline constexpr Call<2, 301, void(TimeCallback callback)> FireTimeCallback;
/// Only a marked callback is told of changes.
inline constexpr Call<2, 297, Error(TimeCallback callback)> MarkTimeCallback;
/// The callback hears of no more changes.
inline constexpr Call<2, 298, Error(TimeCallback callback)> UnmarkTimeCallback;
/// These answer the clock's records, and null at the end.
inline constexpr Call<2, 299, TimeCallback(TimeBase base)> FirstMarkedTimeCallback;
/// The marked callback of the same base that follows this one.
inline constexpr Call<2, 300, TimeCallback(TimeCallback callback)> NextMarkedTimeCallback;

}  // namespace hvml
