// The media information atom of a derived handler: its own header atom, then what its standard handler keeps.
#pragma once

#include <algorithm>

#include "hvml/atom_streams.h"
#include "hvml/media_handlers.h"
#include "media/format/atom_types.h"
#include "support/byte_writer.h"

namespace hvml {

/// Copies the atoms that `atoms` holds to the stream.
inline Error WriteAtomBytes(AtomWriteStream* stream, const ByteWriter& atoms) {
  if (!atoms.Ok()) return Error::kOutOfMemory;
  uint8_t* room = nullptr;
  TRY(ReserveAtomStreamBytes.KeepingError(stream, atoms.Size(), &room));
  std::ranges::copy(atoms.Written(), room);
  stream->position += atoms.Size();
  return Error::kNone;
}

/// `writeHeader()` writes the handler's own header atom to the stream.
Error WriteMediaInformationAtom(ComponentInstance delegate, AtomWriteStream* stream, auto writeHeader) {
  int32_t start = 0;
  TRY(BeginAtom.KeepingError(stream, &start, media::kMediaInformationAtom));
  TRY(writeHeader());
  TRY(media_handler::WriteMediaInformation(delegate, stream));
  return EndAtom.KeepingError(stream, start);
}

}  // namespace hvml
