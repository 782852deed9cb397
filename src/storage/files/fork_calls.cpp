// The calls that open, use and close one fork.
#include "storage/files/calls.h"
#include "storage/files/file_layer.h"

namespace hvml::files {
namespace {

Result<FileRefNum> OpenOrCreateResourceFork(const std::string& path, FilePermission permission) {
  const Result<FileRefNum> opened = OpenForkByPermission(path, permission, ForkKind::kResource);
  const bool mayCreate =
      permission >= kPermissionAny && permission <= kPermissionSharedReadWrite && permission != kPermissionRead;
  if (opened.error() != Error::kEndOfFile || !mayCreate || Failed(CreateResourceForkFile(path))) return opened;
  return OpenForkByPermission(path, permission, ForkKind::kResource);
}

Error OpenFork(const std::string& path, FilePermission permission, ForkKind kind, FileRefNum* refNum) {
  if (!refNum) return Error::kBadParameter;
  *refNum = 0;
  *refNum = TRY(kind == ForkKind::kData ? OpenForkByPermission(path, permission, kind)
                                        : OpenOrCreateResourceFork(path, permission));
  return Error::kNone;
}

Error OpenNamedFork(const PString* name, FilePermission permission, ForkKind kind, FileRefNum* refNum) {
  return name ? OpenFork(PathOf(*name), permission, kind, refNum) : Error::kBadParameter;
}

Result<OpenFile> ForkForTransfer(FileRefNum refNum, ForkTransferFields& io) {
  io.actualCount = 0;
  if (!io.buffer || io.requestedCount < 0) return Error::kBadParameter;
  return FindOpenFileByRefNum(refNum);
}

Error Transfer(FileRefNum refNum, Direction direction, ForkTransferFields& io) {
  return TransferOpenFile(*TRY(ForkForTransfer(refNum, io)), direction, io);
}

Error TransferAtMark(FileRefNum refNum, Direction direction, int32_t* count, void* buffer) {
  if (!count) return Error::kBadParameter;
  ForkTransferFields io = {.buffer = buffer, .requestedCount = *count, .mode = kPositionAtMark};
  const Error error = Transfer(refNum, direction, io);
  *count = io.actualCount;
  return error;
}

Error TransferQueued(FileParamBlock* block, Direction direction) {
  if (!block) return Error::kBadParameter;
  const Result<OpenFile> file = ForkForTransfer(block->refNum, block->io);
  return file ? TransferOpenFileQueued(*file, direction, *block) : block->result = file.error();
}

}  // namespace

Error OpenDataForkBySpec(const FileSpec* spec, FilePermission permission, FileRefNum* refNum) {
  return OpenNamedFork(spec ? &spec->name : nullptr, permission, ForkKind::kData, refNum);
}

Error OpenResourceForkBySpec(const FileSpec* spec, FilePermission permission, FileRefNum* refNum) {
  return OpenNamedFork(spec ? &spec->name : nullptr, permission, ForkKind::kResource, refNum);
}

Error OpenDataForkByName(const PString* name, int16_t, FileRefNum* refNum) {
  return OpenNamedFork(name, kPermissionAny, ForkKind::kData, refNum);
}

Error OpenDataForkByPath(const char* path, int16_t, FileRefNum* refNum) {
  return path ? OpenFork(path, kPermissionAny, ForkKind::kData, refNum) : Error::kBadParameter;
}

Error OpenDataFork(FileParamBlock& block) {
  return OpenNamedFork(block.name, block.io.permission, ForkKind::kData, &block.refNum);
}

Error OpenResourceFork(FileParamBlock& block) {
  return OpenNamedFork(block.name, block.io.permission, ForkKind::kResource, &block.refNum);
}

Error RegisterFileUnderRefNum(const FileSpec* spec, void* hostHandle, FileRefNum* refNum) {
  if (!spec || !refNum) return Error::kBadParameter;
  *refNum = TRY(AdoptHostHandle(PathOf(spec->name), hostHandle));
  return Error::kNone;
}

Error CloseForkByRefNum(FileRefNum refNum) {
  const OpenFile file = TRY(FindOpenFileByRefNum(refNum));
  TRY(AskCloseGuard(refNum));
  return CloseOpenFileRecord(file);
}

Error CloseFork(FileParamBlock& block) { return CloseForkByRefNum(block.refNum); }

Error ReadForkByRefNum(FileRefNum refNum, int32_t* count, void* buffer) {
  return TransferAtMark(refNum, Direction::kRead, count, buffer);
}

Error WriteForkByRefNum(FileRefNum refNum, int32_t* count, const void* buffer) {
  return TransferAtMark(refNum, Direction::kWrite, count, const_cast<void*>(buffer));
}

Error ReadFork(FileParamBlock& block) { return Transfer(block.refNum, Direction::kRead, block.io); }
Error WriteFork(FileParamBlock& block) { return Transfer(block.refNum, Direction::kWrite, block.io); }
Error ReadForkByBlockQueued(FileParamBlock* block) { return TransferQueued(block, Direction::kRead); }
Error WriteForkByBlockQueued(FileParamBlock* block) { return TransferQueued(block, Direction::kWrite); }

Error ForkMarkByRefNum(FileRefNum refNum, int32_t* mark) {
  if (!mark) return Error::kBadParameter;
  *mark = TRY(FindOpenFileByRefNum(refNum))->mark;
  return Error::kNone;
}

Error SetForkMarkByRefNum(FileRefNum refNum, uint16_t mode, int32_t offset) {
  return SetOpenFileMark(*TRY(FindOpenFileByRefNum(refNum)), mode, offset);
}

Error ForkLengthByRefNum(FileRefNum refNum, int32_t* length) {
  if (!length) return Error::kBadParameter;
  *length = 0;
  *length = TRY(FindOpenFileByRefNum(refNum))->length;
  return Error::kNone;
}

Error SetForkLengthByRefNum(FileRefNum refNum, int32_t length) {
  return SetOpenFileEOF(*TRY(FindOpenFileByRefNum(refNum)), length);
}

Error ExtendForkByRefNum(FileRefNum refNum, int32_t* count) {
  const int64_t extra = std::exchange(*count, 0);
  const OpenFile file = TRY(FindOpenFileByRefNum(refNum));
  if (extra < 0) return Error::kBadParameter;
  TRY(SetOpenFileEOF(*file, file->length + extra));
  *count = static_cast<int32_t>(extra);
  return Error::kNone;
}

Error GetForkLength(FileParamBlock& block) {
  int32_t length;
  const Error error = ForkLengthByRefNum(block.refNum, &length);
  block.io.length = length;
  return error;
}

Error SetForkLength(FileParamBlock& block) { return SetForkLengthByRefNum(block.refNum, block.io.length); }

Error ExtendFork(FileParamBlock& block) {
  int32_t count = block.io.requestedCount;
  const Error error = ExtendForkByRefNum(block.refNum, &count);
  block.io.actualCount = count;
  return error;
}

Error FlushFork(FileParamBlock& block) { return FlushOpenFile(*TRY(FindOpenFileByRefNum(block.refNum))); }

void FlushEveryFork() {
  for (const OpenFile& file : AllOpenFiles()) {
    if (file->openedForWriting) file->host.Flush();
  }
}

}  // namespace hvml::files
