// Small services of the host system: the beep, the clocks, the taskbar and the special folders.
#pragma once

#include "hvml/dates.h"

namespace hvml {

/// `kind` is as MessageBeep takes it.
inline constexpr Call<37, 3, void(int16_t kind)> SystemBeep;

/// The multimedia timer, which advances in whole milliseconds. Also stored in `*microseconds`, if that is given.
inline constexpr Call<23, 4, uint64_t(uint64_t* microseconds)> MicrosecondsNow;
/// Answers the tick count at the end of the wait, and stores it in `*finalTicks` if that is given.
inline constexpr Call<24, 17, uint32_t(int32_t ticks, uint32_t* finalTicks)> WaitTicks;

/// Answers non-zero on success.
inline constexpr Call<23, 32, int32_t(bool shown)> SetTaskbarShown;
inline constexpr Call<23, 33, bool()> TaskbarShownQuery;

inline constexpr FourCc kPreferencesFolder = "pref"_cc;
inline constexpr FourCc kTemporaryFolder = "temp"_cc;
inline constexpr size_t kFolderPathBytes = 261;

/// Stores a zero-terminated path that ends in a backslash, in a buffer of kFolderPathBytes. The volume and the
/// directory become 0. kFileNotFound when the folder neither exists nor, with `create`, can be made.
inline constexpr Call<
    23, 42, Error(int16_t onVolume, FourCc kind, bool create, int16_t* volume, int32_t* directory, char* path)>
    FindFolderEntry;

}  // namespace hvml
