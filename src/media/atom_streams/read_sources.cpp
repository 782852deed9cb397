#include "media/atom_streams/read_sources.h"

namespace hvml::media {
namespace {

/// A size above this is believed only when the source has its last byte.
constexpr int32_t kLargestUncheckedRead = 1 << 20;

/// The records that are made from an atom need room as well: two and a half times its size must be free.
bool HasPlentyOfRoomFor(int32_t size) { return int64_t{size} * 5 / 2 < GetFreeBytesTotal(); }

}  // namespace

AtomReadStream StreamOverHandle(Handle atoms) {
  return {.buffer = atoms, .available = static_cast<int32_t>(BytesOf(atoms).size()), .refill = RefuseRefill};
}

Error SourceStream::Open() {
  TRY(OpenWindow());
  if (!HasPlentyOfRoomFor(source_.size)) return Error::kNone;
  const Error error = Refill(&stream_, source_.size);
  if (error == Error::kOutOfMemory) return OpenWindow();
  stream_.incremental = false;
  return error;
}

Error SourceStream::OpenWindow() {
  buffer_.Reset();
  buffer_.Reset(AllocateHandle(0));
  stream_ = {.buffer = buffer_.Get(),
             .incremental = true,
             .fileOffsetOrRoutine = reinterpret_cast<uintptr_t>(this),
             .refill = Refill};
  return buffer_ ? Error::kNone : Error::kOutOfMemory;
}

Error SourceStream::Refill(AtomReadStream* stream, int32_t count) {
  SourceStream& self = *reinterpret_cast<SourceStream*>(stream->fileOffsetOrRoutine);
  const AtomSource& source = self.source_;
  const int64_t start = int64_t{stream->streamOffset} + stream->position;
  if (start < 0 || count < 0 || start + count > source.size) return Error::kInvalidMovieData;

  stream->streamOffset = static_cast<int32_t>(start);
  stream->position = 0;
  stream->available = 0;
  TRY(self.MakeRoom(count));
  TRY(source.read(stream->streamOffset, count, stream->buffer.Data(), source.refCon));
  stream->available = count;
  return Error::kNone;
}

Error SourceStream::MakeRoom(int32_t count) {
  if (count <= stream_.capacity) return Error::kNone;
  if (count > kLargestUncheckedRead) {
    uint8_t last;
    TRY(source_.read(stream_.streamOffset + count - 1, sizeof last, &last, source_.refCon));
  }
  TRY(TryResizeHandle(stream_.buffer, count));
  stream_.capacity = count;
  return Error::kNone;
}

}  // namespace hvml::media
