// What other tracks feed to single sprites and images.
#pragma once

#include "components/sprite/handler.h"

namespace hvml::sprite_handler {

Error SetSourceSample(Handler& handler, int32_t input, int32_t descriptionIndex, Handle description, void* data,
                      int32_t size, const CompletionRecord* completion, Word extra1, Word extra2);
/// Disposes the stage too, whose sprites may show their frames.
void DisposeInputs(Handler& handler);

}  // namespace hvml::sprite_handler
