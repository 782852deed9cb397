// Text in handles and resources.
#pragma once

#include "hvml/strings.h"

namespace hvml::core {

Handle NewHandleFromString(const PString* string);
Handle GetStringResource(int16_t id);
void GetIndexedString(PString* string, int16_t listId, int16_t index);

// Answers the offset just past the replacement, the target's offset if nothing is replaced, or -1
// without a valid target.
int32_t ReplaceBytesInHandle(Handle handle, int32_t offset, const void* pattern, int32_t patternLength,
                             const void* replacement, int32_t replacementLength);

}  // namespace hvml::core
