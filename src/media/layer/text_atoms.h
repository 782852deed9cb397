// Strings in an atom container, as hvml/media_layer.h describes them.
#pragma once

#include "hvml/media_layer.h"

namespace hvml::media {

Error SetTextAtom(AtomContainer container, AtomRef parent, int16_t index, const PString* text);
Error DeleteTextAtom(AtomContainer container, AtomRef parent, int16_t index);
Error GetTextAtom(AtomContainer container, AtomRef parent, int16_t index, int16_t* foundIndex, PString* text);

}  // namespace hvml::media
