#pragma once

#include "hvml/types.h"

namespace hvml {

/// The places of the built-in handlers' names in their list of strings.
enum class MediaTypeName : int16_t { kVideo = 2, kSound = 3, kSprite = 8, kBase = 9, kTween = 10 };

/// Serves GetMediaTypeName for the handler `self`.
Error ReadMediaTypeName(ComponentInstance self, MediaTypeName which, PString* name, int32_t* language);

}  // namespace hvml
