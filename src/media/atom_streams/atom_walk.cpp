/*
 * Steps through the atoms of a buffered stream and hands child atoms to the routines of a table.
 * Reads go through PeekBytes, which calls the stream's refill routine when the buffer runs short.
 * The Peek calls leave the position alone, while Take, Enter and Skip move it on.
 * DispatchChildAtoms ties these together, and relies on each routine to move past the child it was
 * given.
 */
#include "media/atom_streams/atom_walk.h"

namespace hvml::media {
namespace {

struct StoredHeader {
  uint32_t size;
  FourCc type;
};

Result<StoredHeader> PeekHeader(AtomReadStream* stream) {
  ByteReader header = TRY(PeekBytes(stream, kAtomHeaderBytes));
  return StoredHeader{header.U32(), header.FourCc()};
}

/// A window need not read what it steps over.
Error SkipChild(AtomReadStream* stream, uint32_t size) {
  // Goes through PeekBytes, so a child that is cut short is an error here, while an incremental
  // stream just moves its position.
  if (!stream->incremental) return SkipAtom(stream);
  stream->position += size;
  return Error::kNone;
}

Error VisitChild(AtomReadStream* stream, StoredHeader child, std::span<AtomDispatchEntry> entries) {
  // A size of 0 would leave the position where it is, and the visit would never end.
  if (child.size < kAtomHeaderBytes) return Error::kInvalidMovieData;
  for (AtomDispatchEntry& entry : entries) {
    if (entry.type != child.type) continue;
    if ((entry.flags & kAtomAtMostOnce) && (entry.flags & kAtomSeen)) return Error::kInvalidMovieData;
    entry.flags |= kAtomSeen;
    // The first entry of the type wins. Its routine must leave the position behind the child, as
    // nothing here corrects it.
    return entry.routine(stream, entry.refCon);
  }
  return SkipChild(stream, child.size);
}

bool IsMissing(const AtomDispatchEntry& entry) { return (entry.flags & kAtomRequired) && !(entry.flags & kAtomSeen); }

}  // namespace

Error RefuseRefill(AtomReadStream*, int32_t) { return Error::kInvalidMovieData; }

int64_t StreamOffsetOf(const AtomReadStream& stream) { return int64_t{stream.streamOffset} + stream.position; }

Result<ByteView> PeekBytes(AtomReadStream* stream, int64_t count) {
  if (count < 0 || stream->position < 0 || StreamOffsetOf(*stream) + count > INT32_MAX) return Error::kInvalidMovieData;
  if (stream->position + count > stream->available) TRY(stream->refill(stream, static_cast<int32_t>(count)));
  // Buffer and position are read after the refill, which is handed the stream and may change both.
  return ByteView(stream->buffer.Data() + stream->position, static_cast<size_t>(count));
}

Result<ByteView> PeekAtomBody(AtomReadStream* stream) {
  const uint32_t size = TRY(PeekHeader(stream)).size;
  if (size < kAtomHeaderBytes) return Error::kInvalidMovieData;
  return TRY(PeekBytes(stream, size)).subspan(kAtomHeaderBytes);
}

Result<ByteView> TakeAtomBody(AtomReadStream* stream) {
  const ByteView body = TRY(PeekAtomBody(stream));
  stream->position += kAtomHeaderBytes + body.size();
  return body;
}

Result<ByteView> TakeContainerBody(AtomReadStream* stream) {
  const ByteView body = TRY(TakeAtomBody(stream));
  const size_t children = EndOfChildren(body);
  // If the children end at 80 in a body of 100, the position goes back by 20.
  stream->position -= static_cast<int32_t>(body.size() - children);
  return body.first(children);
}

FourCc PeekAtomType(AtomReadStream* stream) {
  const Result<StoredHeader> header = PeekHeader(stream);
  return header ? header->type : 0;
}

// The end is a position in the buffer, not a stream offset, and the whole atom has been made
// available by then.
Error EnterAtom(AtomReadStream* stream, int32_t* end) {
  const ByteView body = TRY(PeekAtomBody(stream));
  stream->position += kAtomHeaderBytes;
  *end = stream->position + body.size();
  return Error::kNone;
}

Error SkipAtom(AtomReadStream* stream) { return TakeAtomBody(stream).error(); }

Error DispatchChildAtoms(AtomReadStream* stream, int32_t count, AtomDispatchEntry* entries) {
  const uint32_t size = TRY(PeekHeader(stream)).size;
  // Kept as a stream offset, because a refill may change what positions are relative to.
  const int64_t end = StreamOffsetOf(*stream) + size;
  if (size < kAtomHeaderBytes || end > INT32_MAX) return Error::kInvalidMovieData;
  stream->position += kAtomHeaderBytes;
  // An empty container succeeds here, before required children are looked for.
  if (size == kAtomHeaderBytes) return Error::kNone;

  const std::span table(entries, std::max(count, 0));
  // Clears the marks of an earlier visit, so that a table can be used again.
  for (AtomDispatchEntry& entry : table) entry.flags &= ~kAtomSeen;
  while (StreamOffsetOf(*stream) < end) {
    const StoredHeader child = TRY(PeekHeader(stream));
    // A child that runs past its container ends the visit, and the children before it stay read. The enclosing visit
    // goes on from this header, and reads the child if it is one of its own, or steps over it by its size.
    if (StreamOffsetOf(*stream) + child.size > end) break;
    TRY(VisitChild(stream, child, table));
  }
  return std::ranges::any_of(table, IsMissing) ? Error::kInvalidMovieData : Error::kNone;
}

}  // namespace hvml::media
