// The user's say in how the screen is reached.
#pragma once

#include "hvml/screen.h"

namespace hvml::imaging {

/// The defaults, if the preference cannot be read. One that is missing or malformed is put right, in memory only.
DisplayAccessPrefs ReadDisplayAccessPrefs();

}  // namespace hvml::imaging
