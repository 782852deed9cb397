/*
 * Builds atoms in a memory buffer and, for a stream with a file or resource behind it, writes the
 * buffer out when memory runs short or on a flush. Opening comes first, then nested pairs of
 * BeginAtom and EndAtom around the writes, and FlushAtomWriteStream last. A place in the stream is
 * streamOffset, the bytes already written out, plus position, the bytes still in the buffer. Room
 * comes from the stream's reserve routine, and EndAtom fills in the size through its patch
 * routine, wherever the header now lies.
 */
#include "media/atom_streams/writing.h"

#include "core/handles.h"
#include "hvml/data_handlers.h"
#include "hvml/resources.h"
#include "media/files/data_forks.h"
#include "media/format/leaf_atoms.h"

namespace hvml::media {
namespace {

constexpr int32_t kFirstBufferBytes = 4;
constexpr int32_t kSpareBytes = 1024;

/// Writes into the stream's file or resource, at an offset of the stream.
Error WriteThrough(const AtomWriteStream& stream, int32_t offset, const void* bytes, int32_t count) {
  if (stream.fileRefNum == 0) {
    WriteResourceDataPart(stream.targetResource, offset, bytes, count);
    return LastResourceError();
  }
  const int32_t place = stream.baseOffset + offset;
  if (stream.fileRefNum == kWriteThroughDataHandler) {
    return data_handler::WriteAt(stream.dataHandler, bytes, place, count, nullptr, nullptr);
  }
  TRY(WriteOpenMovieFile(stream.fileRefNum, count, bytes, place, nullptr));
  return FlushOpenMovieFile(stream.fileRefNum);
}

// With streamOffset 1000 and position 200, success leaves 1200 and 0. On failure both stay, so the
// bytes still count as buffered.
Error EmptyBuffer(AtomWriteStream& stream) {
  if (stream.position == 0) return Error::kNone;
  TRY(WriteThrough(stream, stream.streamOffset, stream.buffer.Data(), stream.position));
  stream.streamOffset += std::exchange(stream.position, 0);
  return Error::kNone;
}

Error ResizeBuffer(AtomWriteStream& stream, int64_t size) {
  TRY(TryResizeHandle(stream.buffer, size));
  stream.capacity = static_cast<int32_t>(size);
  return Error::kNone;
}

/// A stream that can flush does so only when memory runs short.
Error Reserve(AtomWriteStream* stream, int32_t count) {
  if (count < 0) return Error::kBadParameter;
  const int64_t need = int64_t{stream->position} + count;
  const int64_t end = need + stream->streamOffset + stream->baseOffset;
  // A limit of 0 leaves only the 32-bit range, which keeps later sums of these offsets from
  // overflowing.
  if (end > (stream->limit != 0 ? stream->limit : INT32_MAX)) return Error::kDiskFull;
  if (stream->capacity > need) return Error::kNone;

  const Error growth = ResizeBuffer(*stream, need + kSpareBytes);
  if (!Failed(growth) || !stream->flushes) return growth;
  // An emptied buffer needs room for the new bytes alone: with position 5000 and count 300, growth
  // asked for 6324 bytes, but now 300 are enough.
  TRY(EmptyBuffer(*stream));
  return stream->capacity < count ? ResizeBuffer(*stream, count) : Error::kNone;
}

Error Patch(AtomWriteStream* stream, int32_t atomStart, uint32_t bigEndianSize) {
  // The header has left the buffer already, so its size is overwritten at the target.
  if (atomStart < stream->streamOffset) return WriteThrough(*stream, atomStart, &bigEndianSize, sizeof bigEndianSize);
  // The value is swapped already: a size of 16 arrives as 0x10000000 and is stored as 00 00 00 10.
  StoreLittle<uint32_t>(stream->buffer.Data() + (atomStart - stream->streamOffset), bigEndianSize);
  return Error::kNone;
}

/// Locked, since making room in the stream may purge.
Error WritePartOfHandle(AtomWriteStream* stream, Handle handle, size_t offset, int64_t count) {
  const HandleLock lock(handle);
  const ByteView bytes = BytesOf(handle);
  // WriteSizePrefixedData takes the count from the record itself, so it is held against the
  // handle's real size.
  if (count < 0 || offset + count > std::ssize(bytes)) return Error::kBadParameter;
  return WriteBytes(stream, bytes.subspan(offset, count));
}

}  // namespace

Error OpenAtomWriteStream(AtomWriteStream* stream, bool toResource, bool toFile) {
  if (!toFile) {
    stream->fileRefNum = 0;
    stream->baseOffset = 0;
    stream->limit = 0;
  }
  // A resource arrives in `buffer`. It becomes the target, and the null left behind makes the code
  // below allocate a fresh buffer.
  stream->targetResource = toResource && !toFile ? std::exchange(stream->buffer, nullptr) : nullptr;
  stream->flushes = toResource || toFile;
  stream->reserve = Reserve;
  stream->patch = Patch;
  stream->movie = nullptr;
  stream->position = 0;
  stream->streamOffset = 0;

  if (!stream->buffer) stream->buffer = AllocateHandle(kFirstBufferBytes);
  stream->capacity = BytesOf(stream->buffer).size();
  return stream->buffer ? Error::kNone : Error::kOutOfMemory;
}

Error FlushAtomWriteStream(AtomWriteStream* stream) {
  if (!stream->flushes) return Error::kNone;
  const Error outcome = EmptyBuffer(*stream);
  // A resource stream's buffer goes even when the write failed. A file stream keeps its buffer for
  // more writes.
  if (stream->fileRefNum == 0) {
    ReleaseHandle(std::exchange(stream->buffer, nullptr));
    stream->capacity = 0;
  }
  return outcome;
}

Error TrimAtomWriteStream(AtomWriteStream* stream) { return ResizeBuffer(*stream, stream->position); }

Error ReserveAtomStreamBytes(AtomWriteStream* stream, int32_t count, uint8_t** room) {
  TRY(stream->reserve(stream, count));
  *room = stream->buffer.Data() + stream->position;
  return Error::kNone;
}

Error WriteBytes(AtomWriteStream* stream, ByteView bytes) {
  uint8_t* room = nullptr;
  TRY(ReserveAtomStreamBytes(stream, bytes.size(), &room));
  std::ranges::copy(bytes, room);
  stream->position += bytes.size();
  return Error::kNone;
}

Error BeginAtom(AtomWriteStream* stream, int32_t* start, FourCc type) {
  *start = stream->streamOffset + stream->position;
  // The zero holds the place of the size until EndAtom.
  return WriteBytes(stream, StoredAtomHeader(0, type));
}

Error EndAtom(AtomWriteStream* stream, int32_t start) {
  // Counts the header too: an atom from 100 to 116 has size 16.
  const uint32_t size = stream->streamOffset + stream->position - start;
  return stream->patch(stream, start, ByteSwapped(size));
}

Error WriteAtomStreamBytes(AtomWriteStream* stream, Handle bytes, int32_t count) {
  return WritePartOfHandle(stream, bytes, 0, count);
}

Error WriteSizePrefixedData(AtomWriteStream* stream, Handle record) {
  constexpr uint8_t kNoRecord[sizeof(int32_t)] = {};
  // Four zero bytes are what ReadSizePrefixedData takes for no record.
  if (!record) return WriteBytes(stream, kNoRecord);
  return WritePartOfHandle(stream, record, 0, ByteReader(BytesOf(record)).I32());
}

Error WriteAtomFromHandle(AtomWriteStream* stream, Handle body, FourCc type) {
  return WriteContainer(stream, type, [&] { return WritePartOfHandle(stream, body, 0, BytesOf(body).size()); });
}

Error WriteUserDataBody(AtomWriteStream* stream, UserData list) {
  if (!list) return Error::kNone;
  constexpr int64_t kOwnerBytes = sizeof(UserDataList);
  return WritePartOfHandle(stream, list, kOwnerBytes, HandleLogicalSize(list) - kOwnerBytes);
}

Error WriteHandlerAtom(AtomWriteStream* stream, const HandlerHeader* header, Handle name) {
  StoredHandler stored = {.header = *header};
  if (const ByteView text = BytesOf(name); !text.empty()) stored.name = ByteReader(text).PString();
  return WriteLeaf(stream, kHandlerAtom, [&](ByteWriter& body) { StoreHandler(body, stored); });
}

}  // namespace hvml::media
