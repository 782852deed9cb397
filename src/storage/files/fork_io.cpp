#include "storage/files/fork_io.h"

#include "storage/files/io_service.h"

namespace hvml::files {
namespace {

/// Where a mode and an offset lead, inside the fork or not.
int64_t TargetOf(const OpenFileRecord& file, uint16_t mode, int64_t offset) {
  switch (mode & kPositionModeMask) {
    case kPositionFromStart: return offset;
    case kPositionFromEnd: return file.length + offset;
    case kPositionFromMark: return file.mark + offset;
    default: return file.mark;
  }
}

Error MoveMark(OpenFileRecord& file, uint16_t mode, int32_t offset) {
  const int64_t target = TargetOf(file, mode, offset);
  // A step from the mark wraps round, and so runs off the far end.
  const bool wraps = target < 0 && (mode & kPositionModeMask) == kPositionFromMark;
  if (target > file.length || wraps) {
    file.mark = file.length.load();
    return Error::kEndOfFile;
  }
  file.mark = static_cast<int32_t>(std::max<int64_t>(target, 0));
  return target < 0 ? Error::kBeforeStartOfFile : Error::kNone;
}

bool SharesHostFileWithOtherFork(const OpenFileRecord& file) {
  if (file.kind == ForkKind::kResource) return !IsSeparateForkLayout(file.place.layout);
  if (file.place.layout == ForkLayoutCode::kTrailer || file.place.layout == ForkLayoutCode::kContainer) return true;
  const std::optional<ForkPlace> resourceFork = FindResourceForkPath(file.filePath);
  return resourceFork && !IsSeparateForkLayout(resourceFork->layout);
}

Error CheckForkWritable(OpenFileRecord& file) {
  if (!file.openedForWriting) return Error::kFileLocked;
  // Asked once, since the search for a resource fork that does not exist tries every layout.
  if (!file.knownWritable && SharesHostFileWithOtherFork(file)) return Error::kForkLocked;
  file.knownWritable = true;
  return Error::kNone;
}

Error Resize(OpenFileRecord& file, int64_t length) {
  if (length == file.length) return Error::kNone;
  if (length < 0) return Error::kBadParameter;
  if (file.start + length > INT32_MAX) return Error::kDiskFull;

  const auto hostFileSize = static_cast<int32_t>(file.start + length);
  TRY(file.host.SetSize(hostFileSize));
  // Those who read the fork through other paths must see it grow.
  for (const OpenFile& other : AllOpenFiles()) {
    if (other->kind != file.kind || other->place.path != file.place.path) continue;
    other->hostFileSize = hostFileSize;
    other->length = static_cast<int32_t>(length);
  }
  file.mark = std::min<int32_t>(file.mark, file.length);
  return Error::kNone;
}

/// Puts the mark where a transfer starts, and answers how many of its `count` bytes the fork has room for.
/// A write makes the room that it needs.
Result<int32_t> Position(OpenFileRecord& file, Direction direction, const ForkTransferFields& io, int32_t count) {
  if (!file.host.Get()) return Error::kFileNotOpen;
  if (direction == Direction::kWrite) TRY(CheckForkWritable(file));

  const int64_t target = TargetOf(file, io.mode, io.offset);
  if (direction == Direction::kRead || target < 0) {
    TRY(MoveMark(file, io.mode, io.offset));
    return std::clamp(file.length - file.mark, 0, count);
  }
  if (target + count > file.length) TRY(Resize(file, target + count));
  file.mark = static_cast<int32_t>(target);
  return count;
}

/// Moves bytes at the mark, and the mark behind them.
Result<int32_t> MoveBytesAtMark(OpenFileRecord& file, Direction direction, ByteSpan bytes) {
  const int32_t position = file.start + file.mark;
  const int32_t moved =
      TRY(direction == Direction::kRead ? file.host.ReadAt(position, bytes) : file.host.WriteAt(position, bytes));
  file.mark += moved;
  if (direction == Direction::kWrite && moved > 0) file.needsFlush = true;
  return moved;
}

ByteSpan BufferOf(const ForkTransferFields& io, int32_t count) {
  return {static_cast<uint8_t*>(io.buffer), static_cast<size_t>(count)};
}

std::optional<uint8_t> NewlineOf(const ForkTransferFields& io) {
  if (!(io.mode & kTransferUntilNewline)) return std::nullopt;
  return static_cast<uint8_t>(io.mode >> 8);
}

/// Byte by byte, so that nothing behind the newline reaches the caller's buffer.
Error ReadLine(OpenFileRecord& file, ForkTransferFields& io, uint8_t newline) {
  for (uint8_t& byte : BufferOf(io, TRY(Position(file, Direction::kRead, io, io.requestedCount)))) {
    if (TRY(MoveBytesAtMark(file, Direction::kRead, {&byte, 1})) == 0) return Error::kEndOfFile;
    ++io.actualCount;
    if (byte == newline) break;
  }
  return Error::kNone;
}

int32_t LineLength(ByteView bytes, uint8_t newline) {
  const auto found = std::ranges::find(bytes, newline);
  return found == bytes.end() ? bytes.size() : found - bytes.begin() + 1;
}

Error TransferNow(OpenFileRecord& file, Direction direction, ForkTransferFields& io) {
  int32_t wanted = io.requestedCount;
  if (const std::optional<uint8_t> newline = NewlineOf(io)) {
    if (direction == Direction::kRead) return ReadLine(file, io, *newline);
    wanted = LineLength(BufferOf(io, wanted), *newline);
  }

  const int32_t count = TRY(Position(file, direction, io, wanted));
  io.actualCount = TRY(MoveBytesAtMark(file, direction, BufferOf(io, count)));
  if (io.actualCount == wanted) return Error::kNone;
  if (io.actualCount > 0) file.mark = file.length.load();
  return direction == Direction::kRead ? Error::kEndOfFile : Error::kInputOutput;
}

/// Hands the block back to its owner, and with it the fork's lock.
void ForkTransferCompletion(OpenFileRecord& file, FileParamBlock& block, int32_t moved, Error result) {
  const FileCompletion completion = block.completion;
  block.io.actualCount = moved;
  block.io.offset = file.mark;
  // An owner without a routine watches the result, and may free the block as soon as that changes.
  std::atomic_thread_fence(std::memory_order_release);
  block.result = result;
  file.lock.ReleaseAndCall([&] {
    if (completion) completion(&block);
  });
}

void PerformQueuedTransfer(OpenFileRecord& file, Direction direction, FileParamBlock& block, ByteSpan bytes) {
  const Result<int32_t> outcome = MoveBytesAtMark(file, direction, bytes);
  const int32_t moved = outcome ? *outcome : 0;
  const bool complete = std::cmp_equal(moved, bytes.size());
  if (!complete) file.mark = file.length.load();
  ForkTransferCompletion(file, block, moved, complete ? Error::kNone : Error::kEndOfFile);
}

}  // namespace

Error TransferOpenFile(OpenFileRecord& file, Direction direction, ForkTransferFields& io) {
  ForkLock::Guard guard(file.lock);
  io.actualCount = 0;
  const Error error = TransferNow(file, direction, io);
  io.offset = file.mark;
  return error;
}

Error TransferOpenFileQueued(const OpenFile& file, Direction direction, FileParamBlock& block) {
  file->lock.Acquire();
  const Result<int32_t> count = Position(*file, direction, block.io, block.io.requestedCount);
  if (!count) {
    ForkTransferCompletion(*file, block, 0, count.error());
    return count.error();
  }

  const bool nothingLeft = *count == 0 && block.io.requestedCount > 0;
  block.io.requestedCount = *count;
  block.result = kTransferInProgress;
  block.openFork = file.get();
  QueueFileIoRequest([file, direction, &block, nothingLeft, bytes = BufferOf(block.io, *count)] {
    if (nothingLeft) return ForkTransferCompletion(*file, block, 0, Error::kEndOfFile);
    PerformQueuedTransfer(*file, direction, block, bytes);
  });
  return Error::kNone;
}

Error SetOpenFileMark(OpenFileRecord& file, uint16_t mode, int32_t offset) {
  ForkLock::Guard guard(file.lock);
  return MoveMark(file, mode, offset);
}

Error SetOpenFileEOF(OpenFileRecord& file, int64_t length) {
  ForkLock::Guard guard(file.lock);
  TRY(CheckForkWritable(file));
  return Resize(file, length);
}

Error FlushOpenFile(OpenFileRecord& file) {
  ForkLock::Guard guard(file.lock);
  if (file.needsFlush) TRY(file.host.Flush());
  file.needsFlush = false;
  return Error::kNone;
}

}  // namespace hvml::files
