// The values that other tracks feed to this one.
#pragma once

#include "components/generic/handler.h"

namespace hvml::generic_handler {

// Does nothing as long as there is no track.
Error TrackReferencesChanged(Handler& generic);
Error SetInputMap(Handler& generic, Handle inputMap);
// `completion` gets the outcome before the call returns, except for a flush.
Error SetSourceSample(Handler& generic, int32_t input, int32_t descriptionIndex, Handle description, void* data,
                      int32_t size, const CompletionRecord* completion, Word extra1, Word extra2);
Error GetTransformation(const Handler& generic, int32_t* seed, TransformMatrix3x3* matrix);
// A handle is copied; null takes the localization away.
Error SetSoundLocalization(const Handler& generic, Handle localization);

}  // namespace hvml::generic_handler
