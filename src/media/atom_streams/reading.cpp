/*
 * Copies atom bodies, plain byte runs, handler atoms and user data out of an AtomReadStream into
 * memory or handles of the caller. The bytes come as views from the stream's Take and Peek
 * functions, and are copied once their count has been checked. Taking moves the stream past the
 * atom, so a reader that fails after that does not leave it where it was.
 */
#include "media/atom_streams/reading.h"

#include "media/format/leaf_atoms.h"
#include "media/user_data/user_data.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

/// Steps over the atom, and answers the start of its body.
Result<ByteView> TakeFirstBytes(AtomReadStream* stream, int32_t count) {
  const ByteView body = TRY(TakeAtomBody(stream));
  // A longer body is fine, and its rest is skipped. A shorter one fails with the atom already
  // passed.
  if (count < 0 || std::cmp_less(body.size(), count)) return Error::kInvalidMovieData;
  return body.first(count);
}

}  // namespace

Result<OwnedHandle> HandleOrNull(ByteView bytes) {
  OwnedHandle handle;
  if (!bytes.empty()) TRY(HandleFromBytes(bytes.data(), handle.Out(), bytes.size()));
  return handle;
}

Error ReadAtomBodyBytes(AtomReadStream* stream, void* destination, int32_t count) {
  std::ranges::copy(TRY(TakeFirstBytes(stream, count)), static_cast<uint8_t*>(destination));
  return Error::kNone;
}

Error ReadAtomBodyIntoHandle(AtomReadStream* stream, Handle destination, int32_t offset, int32_t count) {
  const ByteView bytes = TRY(TakeFirstBytes(stream, count));
  const ByteSpan room = BytesOf(destination);
  // The handle is not grown: offset 8 with count 8 needs at least 16 bytes.
  if (offset < 0 || int64_t{offset} + count > std::ssize(room)) return Error::kBadParameter;
  std::ranges::copy(bytes, room.begin() + offset);
  return Error::kNone;
}

Error ReadAtomBodyToHandle(AtomReadStream* stream, Handle* body) {
  *body = nullptr;
  *body = TRY(HandleOrNull(TRY(TakeAtomBody(stream)))).Take();
  return Error::kNone;
}

Error ReadBytesToHandle(AtomReadStream* stream, Handle* bytes, int32_t count) {
  if (count < 0) return Error::kInvalidMovieData;
  // Runs on each return below, so the position moves on even when the bytes could not be read or
  // stored.
  const ScopeExit advance([&] { stream->position = Saturate<int32_t>(int64_t{stream->position} + count); });
  const ByteView source = TRY(PeekBytes(stream, count));
  if (!*bytes) return HandleFromBytes(source.data(), bytes, count);
  // Only grows: a longer handle keeps its size and its old tail.
  if (HandleLogicalSize(*bytes) < count) TRY(TryResizeHandle(*bytes, count));
  std::ranges::copy(source, bytes->Data());
  return Error::kNone;
}

Error ReadSizePrefixedData(AtomReadStream* stream, Handle* record) {
  const int32_t size = ByteReader(TRY(PeekBytes(stream, sizeof(int32_t)))).I32();
  // The size counts its own four bytes, which are copied too: 12 means the prefix and 8 bytes
  // more.
  if (size != 0) return ReadBytesToHandle(stream, record, size);
  // Zero means no record, so an old one is released and only the prefix is passed.
  if (*record) ReleaseHandle(std::exchange(*record, nullptr));
  stream->position += sizeof size;
  return Error::kNone;
}

Error ReadHandlerAtom(AtomReadStream* stream, HandlerHeader* header, Handle* name) {
  const StoredHandler stored = TRY(ParseHandler(TRY(PeekAtomBody(stream))));
  *header = stored.header;
  if (!stored.name || !name) return Error::kNone;
  const PString text = PString::From(*stored.name);
  const int32_t size = sizeof text.length + text.length;
  return *name ? SetHandleBytes(&text, *name, size) : HandleFromBytes(&text, name, size);
}

Result<UserData> ReadUserData(AtomReadStream* stream, Handle owner) {
  const Buffer<uint8_t> items = TRY(ParseUserData(TRY(TakeAtomBody(stream)), FormatOf(*stream)));
  return MakeUserData(items, owner);
}

Error ReadUserDataAtom(AtomReadStream* stream, UserData* list) {
  *list = nullptr;
  *list = TRY(ReadUserData(stream, nullptr));
  return Error::kNone;
}

}  // namespace hvml::media
