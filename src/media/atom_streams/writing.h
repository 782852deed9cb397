// Write streams, as hvml/atom_streams.h describes them.
#pragma once

#include "hvml/atom_streams.h"
#include "support/atoms.h"
#include "support/result.h"

namespace hvml::media {

// With `toFile`, the caller sets fileRefNum, baseOffset and limit beforehand, and `toResource`
// does not change the target.
Error OpenAtomWriteStream(AtomWriteStream* stream, bool toResource, bool toFile);
Error FlushAtomWriteStream(AtomWriteStream* stream);
/// Gives back the buffer's spare room.
Error TrimAtomWriteStream(AtomWriteStream* stream);

// `start` counts from the beginning of the stream, so it stays good after the buffer is written
// out.
Error BeginAtom(AtomWriteStream* stream, int32_t* start, FourCc type);
Error EndAtom(AtomWriteStream* stream, int32_t start);
// `room` holds until the next reservation, which may move the buffer. The position stays put: the
// caller adds what it wrote.
Error ReserveAtomStreamBytes(AtomWriteStream* stream, int32_t count, uint8_t** room);
Error WriteAtomStreamBytes(AtomWriteStream* stream, Handle bytes, int32_t count);
Error WriteSizePrefixedData(AtomWriteStream* stream, Handle record);
Error WriteAtomFromHandle(AtomWriteStream* stream, Handle body, FourCc type);
Error WriteUserDataBody(AtomWriteStream* stream, UserData list);
Error WriteHandlerAtom(AtomWriteStream* stream, const HandlerHeader* header, Handle name);

Error WriteBytes(AtomWriteStream* stream, ByteView bytes);

/// An atom of what `writeChildren()` writes to the stream.
Error WriteContainer(AtomWriteStream* stream, FourCc type, auto writeChildren) {
  int32_t start = 0;
  TRY(BeginAtom(stream, &start, type));
  // A failure here leaves the header with its size of zero.
  TRY(writeChildren());
  return EndAtom(stream, start);
}

/// An atom of what `writeBody(ByteWriter&)` writes.
Error WriteLeaf(AtomWriteStream* stream, FourCc type, auto writeBody) {
  ByteWriter body;
  writeBody(body);
  // Checked before the header is written, so a body that ran out of memory leaves nothing in the
  // stream.
  if (!body.Ok()) return Error::kOutOfMemory;
  return WriteContainer(stream, type, [&] { return WriteBytes(stream, body.Written()); });
}

}  // namespace hvml::media
