// The preferences file, as hvml/media_layer.h describes it.
#pragma once

#include "hvml/media_layer.h"

namespace hvml::media {

Error OpenMediaPrefs(AtomContainer* preferences);
Error CloseMediaPrefs(AtomContainer preferences, bool writeBack);
Error GetMediaPrefsOfType(FourCc type, AtomContainer* record);
Error SetMediaPrefsOfType(FourCc type, AtomContainer record);

}  // namespace hvml::media
