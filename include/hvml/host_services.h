// Small services of the host system: the beep, the clocks and the taskbar.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// `kind` is as MessageBeep takes it.
inline constexpr Call<37, 3, void(int16_t kind)> SystemBeep;

/// The multimedia timer, which advances in whole milliseconds. Also stored in `*microseconds`, if that is given.
inline constexpr Call<23, 4, uint64_t(uint64_t* microseconds)> MicrosecondsNow;
/// Answers the tick count at the end of the wait, and stores it in `*finalTicks` if that is given.
inline constexpr Call<24, 17, uint32_t(int32_t ticks, uint32_t* finalTicks)> WaitTicks;

/// Answers non-zero on success.
inline constexpr Call<23, 32, int32_t(bool shown)> SetTaskbarShown;
/// Whether the Windows taskbar is visible.
inline constexpr Call<23, 33, bool()> TaskbarShownQuery;

}  // namespace hvml
