// The preferences file, as hvml/media_layer.h describes it.
#pragma once

#include "hvml/media_layer.h"

namespace hvml::media {

/// The ID of the atom that holds the record of a type, in the preferences and in what GetMediaPrefsOfType answers.
inline constexpr AtomId kPreferenceId = 1;

Error OpenMediaPrefs(AtomContainer* preferences);
Error CloseMediaPrefs(AtomContainer preferences, bool writeBack);
Error GetMediaPrefsOfType(FourCc type, AtomContainer* record);
Error SetMediaPrefsOfType(FourCc type, AtomContainer record);

}  // namespace hvml::media
