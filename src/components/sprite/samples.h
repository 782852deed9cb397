// Bringing the sprites into the state that the samples give them at a time.
#pragma once

#include "components/sprite/handler.h"

namespace hvml::sprite_handler {

/// After a failure there are no sprites, and the next call starts again from the key frame.
Error TakeOnSamples(Handler& handler, TimeValue mediaTime);
/// Gives the samples back, and disposes the sprites, whose images lie in them.
void DropSamples(Handler& handler);

}  // namespace hvml::sprite_handler
