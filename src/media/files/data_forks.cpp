/*
 * Reads and writes the forks of open movie files, and gathers appended data in a buffer so that
 * small appends become few writes. While the buffer holds data, the fork is longer than its
 * content by the room set aside, so the true size is the end of the buffer. Writing, resizing and
 * flushing therefore empty the buffer first, and reads are served from it where they can be.
 * gOpenMovieFilesLock guards the buffers, and as functions here take it again while holding it, a
 * thread must be able to enter it repeatedly.
 */
#include "media/files/data_forks.h"

#include "media/errors.h"
#include "media/files/open_files.h"
#include "media/format/atom_types.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

constexpr int32_t kAppendBufferBytes = 128 * 1024;

void Describe(FileParamBlock& block, FileRefNum fork, const void* buffer, int32_t count, int32_t offset) {
  block.refNum = fork;
  // The block has one pointer for reading and writing alike, so data to be written loses its const
  // here.
  block.io.buffer = const_cast<void*>(buffer);
  block.io.requestedCount = count;
  block.io.mode = kPositionFromStart;
  block.io.offset = offset;
}

Error WriteAt(FileRefNum fork, ByteView bytes, int32_t offset) {
  if (bytes.empty()) return Error::kNone;
  FileParamBlock block = {.io = {}};
  Describe(block, fork, bytes.data(), bytes.size(), offset);
  return WriteForkByBlock(&block);
}

/// The file of `fork` if it has appended data waiting, or null. The caller holds the table's lock.
OpenMovieFileRecord* WithWaitingData(FileRefNum fork) {
  OpenMovieFileRecord* record = OpenMovieFileOf(fork);
  return record && !record->appended.bytes.empty() ? record : nullptr;
}

/// Writes the appended data, and gives back the rest of the room that was set aside for it.
Error WriteWaitingData(FileRefNum fork) {
  const CriticalSection::Guard guard(gOpenMovieFilesLock);
  OpenMovieFileRecord* record = WithWaitingData(fork);
  if (!record) return Error::kNone;
  AppendBuffer& appended = record->appended;
  // The bytes are cleared last, so that they are still waiting if a step fails. With 300 bytes
  // waiting at offset 1000, the fork was 132072 long, and is cut to 1300 once they are written.
  TRY(WriteAt(record->data.writing.refNum, appended.bytes, appended.offset));
  TRY(SetForkLengthByRefNum(record->data.writing.refNum, appended.End()));
  appended.bytes.Clear();
  return Error::kNone;
}

/// Sets room aside in the fork too, so that a full disk shows now rather than when the data is written.
bool StartBuffering(OpenMovieFileRecord& record, int32_t end) {
  // Near the largest 32-bit offset there is no room for a whole buffer, and false makes the caller
  // write directly.
  const std::optional<int32_t> roomEnd = CheckedAdd<int32_t>(end, kAppendBufferBytes);
  if (record.directWrites || !roomEnd || !record.appended.bytes.Reserve(kAppendBufferBytes)) return false;
  record.appended.offset = end;
  return !Failed(SetForkLengthByRefNum(record.data.writing.refNum, *roomEnd));
}

/// Takes what it appends off the front of `rest`.
Error AppendSome(OpenMovieFileRecord& record, ByteView& rest) {
  const FileRefNum fork = record.data.writing.refNum;
  Buffer<uint8_t>& waiting = record.appended.bytes;
  if (waiting.empty()) {
    int32_t end = 0;
    TRY(ForkLengthByRefNum(fork, &end));
    // Without a buffer everything goes to the file at once, and nothing is left for another round.
    if (!StartBuffering(record, end)) {
      TRY(WriteAt(fork, rest, end));
      rest = {};
      return Error::kNone;
    }
  }
  // With 131000 bytes waiting and 200 to come, 72 still fit. The buffer is then full and written
  // out, and the other 128 start a new one in the next round.
  const ByteView piece = rest.first(std::min<size_t>(rest.size(), kAppendBufferBytes - waiting.size()));
  if (!waiting.Append(piece)) return Error::kOutOfMemory;
  rest = rest.subspan(piece.size());
  // Emptying a full buffer at once ensures that the next call has room, so the loop in
  // AppendToMovieFile always gets ahead.
  return waiting.size() == kAppendBufferBytes ? WriteWaitingData(fork) : Error::kNone;
}

/// The outcome of a read that the append buffer settles; nothing for one that is the file's to serve.
std::optional<Error> ReadWaitingData(FileRefNum fork, int32_t* count, void* buffer, int32_t offset) {
  const CriticalSection::Guard guard(gOpenMovieFilesLock);
  const OpenMovieFileRecord* record = WithWaitingData(fork);
  // Added in 64 bits, as offset and count together may exceed 32. A read that ends where the
  // buffer begins concerns the file alone.
  if (!record || int64_t{offset} + *count <= record->appended.offset) return std::nullopt;

  // The read covers both file and buffer. Once the buffer is written out, the file can serve it
  // whole.
  if (offset < record->appended.offset) {
    const Error error = WriteWaitingData(fork);
    if (!Failed(error)) return std::nullopt;
    *count = 0;
    return error;
  }
  const ByteView waiting = record->appended.bytes;
  // An offset past the end gives an empty rest instead of reaching outside the buffer.
  const ByteView rest = waiting.subspan(std::min<size_t>(offset - record->appended.offset, waiting.size()));
  // Leaves in `count` what is delivered. With 300 bytes waiting at 1000, a read of 200 at 1200
  // gets 100 and kEndOfFile.
  const int32_t wanted = std::exchange(*count, std::min<int32_t>(*count, rest.size()));
  std::ranges::copy(rest.first(*count), static_cast<uint8_t*>(buffer));
  return *count < wanted ? Error::kEndOfFile : Error::kNone;
}

}  // namespace

Error GetOpenMovieFileSize(FileRefNum fork, int32_t* size) {
  if (!size) return Error::kBadParameter;
  const CriticalSection::Guard guard(gOpenMovieFilesLock);
  const OpenMovieFileRecord* record = WithWaitingData(fork);
  // With nothing waiting, no room is set aside and the fork's own length is right.
  if (!record) return ForkLengthByRefNum(fork, size);
  *size = record->appended.End();
  return Error::kNone;
}

Error SetOpenMovieFileSize(FileRefNum fork, int32_t size) {
  // Data left waiting would be written later, and would then set the length back to its own end.
  TRY(WriteWaitingData(fork));
  return SetForkLengthByRefNum(fork, size);
}

Error ReadOpenMovieFile(FileRefNum fork, int32_t* count, void* buffer, int32_t offset, FileParamBlock* block) {
  if (!count || *count < 0 || !buffer) return Error::kBadParameter;
  FileParamBlock own = {.io = {}};
  Describe(block ? *block : own, fork, buffer, *count, offset);

  if (const std::optional<Error> outcome = ReadWaitingData(fork, count, buffer, offset)) {
    if (!block) return *outcome;
    // Like a queued read of the file, this fails only if it delivers nothing.
    block->io.actualCount = *count;
    if (*count == 0 && Failed(*outcome)) return block->result = *outcome;
    block->result = Error::kNone;
    // The result is in place before the completion routine can look at it, and the lock has been
    // released.
    if (block->completion) block->completion(block);
    return Error::kNone;
  }
  // A queued read reports its count in the block and leaves `count` as it was.
  if (block) return ReadForkByBlockQueued(block);
  const Error outcome = ReadForkByBlock(&own);
  *count = own.io.actualCount;
  return outcome;
}

Error WriteOpenMovieFile(FileRefNum fork, int32_t count, const void* data, int32_t offset, FileParamBlock* block) {
  if (count < 0 || !data) return Error::kBadParameter;
  // What is to be overwritten may still be waiting in the buffer, which would later cover the new
  // data.
  TRY(WriteWaitingData(fork));
  if (!block) return WriteAt(fork, ByteView(static_cast<const uint8_t*>(data), count), offset);
  Describe(*block, fork, data, count, offset);
  return WriteForkByBlockQueued(block);
}

Error AppendToMovieFile(FileRefNum fork, int32_t* count, const void* data, int32_t* offset) {
  if (!count || *count < 0) return Error::kBadParameter;
  // The count is 0 from here on, so an early return reports that nothing was appended.
  const ByteView bytes(static_cast<const uint8_t*>(data), std::exchange(*count, 0));

  // Held to the end, so that no other append gets the same offset.
  const CriticalSection::Guard guard(gOpenMovieFilesLock);
  int32_t end = 0;
  TRY(GetOpenMovieFileSize(fork, &end));
  OpenMovieFileRecord* record = nullptr;
  TRY(FindOpenMovieFile(fork, &record));
  if (fork != record->data.writing.refNum) return Error::kFileLocked;
  // An empty file first gets an atom header for the data to follow, so its first data lies at
  // kAtomHeaderBytes and not at 0.
  if (end == 0) {
    TRY(WriteAt(fork, StoredAtomHeader(0, kMediaDataAtom), 0));
    end = kAtomHeaderBytes;
  }
  Deliver(offset, end);

  // The count is brought up to date after each piece, so after a failure it tells how much was
  // taken.
  for (ByteView rest = bytes; !rest.empty(); *count = bytes.size() - rest.size()) TRY(AppendSome(*record, rest));
  return Error::kNone;
}

Error FlushOpenMovieFile(FileRefNum fork) {
  TRY(WriteWaitingData(fork));
  FileParamBlock block = {.refNum = fork, .io = {}};
  return FlushForkByBlock(&block);
}

Error ReadFileAtomHeaderAt(FileRefNum fork, int32_t* offset, AtomHeader* header) {
  uint8_t stored[kAtomHeaderBytes];
  int32_t count = sizeof stored;
  // Read by way of the buffer, so that a header not yet written to the file is found too.
  TRY(ReadOpenMovieFile(fork, &count, stored, *offset, nullptr));
  ByteReader fields(stored);
  *header = {fields.I32(), fields.FourCc()};

  const std::optional<int32_t> next = CheckedAdd<int32_t>(*offset, header->size);
  // A smaller size would not lead past the header itself, and a walk over the atoms could stand
  // still. A header at 100 with a size of 40 moves the offset to 140; on failure the offset stays.
  if (std::cmp_less(header->size, kAtomHeaderBytes) || !next) return Error::kNotAMovieFile;
  *offset = *next;
  return Error::kNone;
}

}  // namespace hvml::media
