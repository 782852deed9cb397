// A sound-info selector that the library speaks only to itself, beside the public ones of hvml/sound_components.h.
#pragma once

#include "hvml/types.h"

namespace hvml {

/// Asked of a channel or a mixer: a TimeRecord, how long a sound that starts now will wait to be heard. The library's
/// own output devices tell their mixer how to know it.
inline constexpr FourCc kSoundInfoUnheard = "unhd"_cc;

}  // namespace hvml
