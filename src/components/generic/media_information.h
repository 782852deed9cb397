// What is stored with the media: its settings, properties and descriptions.
#pragma once

#include "components/generic/handler.h"

namespace hvml::generic_handler {

Error ReadMediaInformation(Handler& generic, AtomReadStream* stream, Media media);
Error WriteMediaInformation(const Handler& generic, AtomWriteStream* stream);
// Keeps a copy; null clears what was stored.
Error StoreMediaInfo(Handler& generic, Handle information);
// Replaces the contents of `information`, which the caller supplies.
Error FetchMediaInfo(const Handler& generic, Handle information);

// Asks the derived handler only if the delegate finds the two alike.
Error CompareMedia(const Handler& generic, Flag* equal, Media other, ComponentInstance otherHandler);
// What the other handler cannot give stays unchanged here.
Error CopySettingsFrom(const Handler& generic, Media other, ComponentInstance otherHandler);
Error SetSampleDescription(Handler& generic, int32_t index, Handle description);
Error SetPropertyAtom(const Handler& generic, Handle container);

}  // namespace hvml::generic_handler
