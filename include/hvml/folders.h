// Folders with a special purpose.
#pragma once

#include "hvml/call.h"

namespace hvml {

inline constexpr FourCc kPreferencesFolder = "pref"_cc;  ///< The folder of the library itself.
inline constexpr FourCc kTemporaryFolder = "temp"_cc;

inline constexpr int16_t kSystemVolume = -32768;
inline constexpr size_t kFolderPathCapacity = 260;

/// Stores the folder's path, with a backslash and a zero at its end. The volume and directory found are always 0.
inline constexpr Call<
    23, 42, Error(int16_t volume, FourCc kind, bool create, int16_t* foundVolume, int32_t* foundDirectory, char* path)>
    FindFolderEntry;

}  // namespace hvml
