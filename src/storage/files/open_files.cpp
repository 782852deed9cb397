#include "storage/files/open_files.h"

#include <ranges>

#include "storage/files/file_layer.h"
#include "storage/files/io_service.h"
#include "support/text.h"

namespace hvml::files {
namespace {

using Access = HostFile::Access;

/// A host may register these under a path, but they stay open when the library stops.
constexpr FileRefNum kLastStandardHandle = 2;

CriticalSection gTableGuard;
/// Oldest first.
std::vector<OpenFile> gTable;

CloseGuard* gCloseGuard = nullptr;

template <typename Predicate>
OpenFile FindNewest(Predicate matches) {
  CriticalSection::Guard guard(gTableGuard);
  for (const OpenFile& file : gTable | std::views::reverse) {
    if (matches(*file)) return file;
  }
  return nullptr;
}

/// A record that knows where its fork is, but is neither open nor in the table.
struct LocatedFork {
  OpenFile file;
  bool isReadOnly;
};

std::optional<ForkPlace> FindFork(const std::string& filePath, ForkKind kind) {
  if (kind == ForkKind::kResource) return FindResourceForkPath(filePath);
  return ForkPlace{DetectForkLayout(filePath), filePath};
}

Result<LocatedFork> CreateOpenFileRecord(const std::string& filePath, ForkKind kind) {
  const std::optional<ForkPlace> place = FindFork(filePath, kind);
  if (!place) return Error::kFileNotFound;
  const HostFileStatus status = TRY(StatusOfHostFile(place->path));
  const ForkExtent extent = TRY(LocateForkInLayout(*place, status.size, kind));

  OpenFile file = std::make_shared<OpenFileRecord>();
  file->kind = kind;
  file->filePath = filePath;
  file->place = *place;
  file->start = extent.start;
  file->length = extent.length;
  file->hostFileSize = status.size;
  return LocatedFork{file, status.isReadOnly};
}

Access AccessFor(FilePermission permission, bool isReadOnly) {
  switch (permission) {
    case kPermissionAny:
    case kPermissionSharedReadWrite: return isReadOnly ? Access::kRead : Access::kReadWrite;
    case kPermissionWrite:
    case kPermissionReadWrite: return Access::kReadWrite;
    default: return Access::kRead;
  }
}

Result<FileRefNum> RefNumOf(HANDLE handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  if (value > INT16_MAX) return Error::kTooManyOpenFiles;
  return static_cast<FileRefNum>(value);
}

FileRefNum Enter(const OpenFile& file, FileRefNum refNum, HostFile host) {
  file->refNum = refNum;
  file->host = std::move(host);
  CriticalSection::Guard guard(gTableGuard);
  gTable.push_back(file);
  return refNum;
}

void DeleteForkIfEmpty(const OpenFileRecord& file) {
  if (file.kind != ForkKind::kResource || file.length != 0 || !IsSeparateForkLayout(file.place.layout)) return;
  // The record knows only its own writes; another opener may have filled the fork meanwhile.
  const Result<HostFileStatus> status = StatusOfHostFile(file.place.path);
  if (!status || status->size > file.start) return;
  if (!Failed(HostDeleteFile(file.place.path))) RemoveForkPathCacheEntriesAt(file.place.path);
}

void Remove(const OpenFile& file) {
  CriticalSection::Guard guard(gTableGuard);
  std::erase(gTable, file);
}

void CloseForGood(const OpenFile& file) {
  if (file->refNum > kLastStandardHandle && !Failed(CloseOpenFileRecord(file))) return;
  {
    ForkLock::Guard guard(file->lock);
    file->host.Take();
    Remove(file);
  }
  file->lock.AwaitRoutines();
}

}  // namespace

Result<OpenFile> FindOpenFileByRefNum(FileRefNum refNum) {
  OpenFile found = FindNewest([&](const OpenFileRecord& file) { return file.refNum == refNum; });
  if (!found) return Error::kFileNotOpen;
  return found;
}

OpenFile FindOpenFileByPath(std::string_view filePath, ForkKind kind) {
  return FindNewest([&](const OpenFileRecord& file) {
    return file.refNum != 0 && file.kind == kind && EqualIgnoringCase(file.filePath, filePath);
  });
}

std::vector<OpenFile> AllOpenFiles() {
  CriticalSection::Guard guard(gTableGuard);
  return gTable;
}

bool IsForkOpenForWriting(std::string_view path, bool resourceFork) {
  const ForkKind kind = resourceFork ? ForkKind::kResource : ForkKind::kData;
  return nullptr != FindNewest([&](const OpenFileRecord& file) {
           return file.openedForWriting && file.kind == kind && EqualIgnoringCase(file.filePath, path);
         });
}

bool SameHostFile(FileRefNum a, FileRefNum b) {
  if (a == b) return true;
  const Result<OpenFile> first = FindOpenFileByRefNum(a);
  const Result<OpenFile> second = FindOpenFileByRefNum(b);
  if (!first || !second) return false;
  const std::optional<HostFileIdentity> identity = (*first)->host.Identity();
  return identity && identity == (*second)->host.Identity();
}

Result<FileRefNum> OpenForkByPermission(const std::string& filePath, FilePermission permission, ForkKind kind) {
  const Result<LocatedFork> fork = CreateOpenFileRecord(filePath, kind);
  if (!fork) {
    const bool onlyForkIsMissing = kind == ForkKind::kResource && !Failed(TestHostPath(filePath));
    return onlyForkIsMissing ? Error::kEndOfFile : Error::kFileNotFound;
  }

  Access access = AccessFor(permission, fork->isReadOnly);
  Result<HostFile> host = HostFile::OpenExisting(fork->file->place.path, access);
  if (!host && permission == kPermissionAny) {
    access = Access::kRead;
    host = HostFile::OpenExisting(fork->file->place.path, access);
  }
  if (!host) return host.error();

  const FileRefNum refNum = TRY(RefNumOf(host->Get()));
  fork->file->openedForWriting = access == Access::kReadWrite;
  return Enter(fork->file, refNum, *std::move(host));
}

Result<FileRefNum> AdoptHostHandle(const std::string& filePath, HANDLE handle) {
  const Result<LocatedFork> fork = CreateOpenFileRecord(filePath, ForkKind::kData);
  if (!fork) return Error::kNoOpenFileRecord;
  const FileRefNum refNum = TRY(RefNumOf(handle));
  return Enter(fork->file, refNum, HostFile(handle));
}

Error CloseOpenFileRecord(const OpenFile& file) {
  {
    ForkLock::Guard guard(file->lock);
    TRY(file->host.Close());
    Remove(file);
  }
  DeleteForkIfEmpty(*file);
  // Only now, when it can start no further transfer on this fork, is a completion routine sure to end.
  file->lock.AwaitRoutines();
  return Error::kNone;
}

void InstallCloseGuard(CloseGuard* guard) { gCloseGuard = guard; }

Error AskCloseGuard(FileRefNum refNum) {
  if (!gCloseGuard) return Error::kNone;
  // The guard may spoil the number in its block; the caller's is left alone.
  FileParamBlock block = {.refNum = refNum};
  gCloseGuard(&block);
  return block.result;
}

void StartFileLayer() {
  ClearForkPathCache();
  StartFileIoService();
}

void StopFileLayer() {
  for (const OpenFile& file : AllOpenFiles()) CloseForGood(file);
  StopFileIoService();
  ClearForkPathCache();
}

}  // namespace hvml::files
