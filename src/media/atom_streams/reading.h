// Copying out of a read stream, as hvml/atom_streams.h describes it.
#pragma once

#include "core/handles.h"
#include "media/atom_streams/atom_walk.h"

namespace hvml::media {

/// A new handle with these bytes, or null for none.
Result<OwnedHandle> HandleOrNull(ByteView bytes);

Error ReadAtomBodyBytes(AtomReadStream* stream, void* destination, int32_t count);
Error ReadAtomBodyIntoHandle(AtomReadStream* stream, Handle destination, int32_t offset, int32_t count);
Error ReadAtomBodyToHandle(AtomReadStream* stream, Handle* body);
Error ReadBytesToHandle(AtomReadStream* stream, Handle* bytes, int32_t count);
Error ReadSizePrefixedData(AtomReadStream* stream, Handle* record);
Error ReadHandlerAtom(AtomReadStream* stream, HandlerHeader* header, Handle* name);

/// `owner` is a movie, track or media, or null.
Result<UserData> ReadUserData(AtomReadStream* stream, Handle owner);
Error ReadUserDataAtom(AtomReadStream* stream, UserData* list);

}  // namespace hvml::media
