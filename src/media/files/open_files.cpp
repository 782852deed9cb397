/*
 * Keeps a linked list of open movie files, each record holding up to four shared paths: one for
 * reading and one for writing in each fork. Opening resolves an alias to a spec, finds or adds its
 * record, then opens a fork or adds a use to a path that is already open. Closing takes a use
 * away; the last one flushes appended data, closes the fork and drops the record once none of its
 * paths is used. The links and reference numbers change under gOpenMovieFilesLock, but the forks
 * are opened and closed outside it.
 */
#include "media/files/open_files.h"

#include <array>

#include "hvml/resources.h"
#include "media/errors.h"
#include "media/files/aliases.h"
#include "media/files/data_forks.h"
#include "media/layer/globals.h"
#include "storage/files/file_layer.h"
#include "support/text.h"

namespace hvml::media {

CriticalSection gOpenMovieFilesLock;

namespace {

enum class Fork { kData, kResources };

/// Newest first.
OpenMovieFileRecord* gFirstRecord = nullptr;

std::array<SharedPath*, 4> PathsOf(OpenMovieFileRecord& record) {
  return {&record.data.reading, &record.data.writing, &record.resources.reading, &record.resources.writing};
}

// The count is tested first because an unused path holds the number 0, which would otherwise match
// a search for 0.
SharedPath* PathOf(OpenMovieFileRecord& record, FileRefNum file) {
  for (SharedPath* path : PathsOf(record)) {
    if (path->uses > 0 && path->refNum == file) return path;
  }
  return nullptr;
}

OpenMovieFileRecord* FindRecord(auto matches) {
  const CriticalSection::Guard guard(gOpenMovieFilesLock);
  OpenMovieFileRecord* record = gFirstRecord;
  while (record && !matches(*record)) record = record->next;
  return record;
}

// A failed search has two errors: kMovieFileNotOpen if the current process has a record,
// kMoviesNotStarted if not. `record` may be null when only the error matters, as in
// RemoveOpenMovieFile.
Error DeliverFound(OpenMovieFileRecord* found, OpenMovieFileRecord** record) {
  Deliver(record, found);
  if (found) return Error::kNone;
  return CurrentProcessRecord() ? Error::kMovieFileNotOpen : Error::kMoviesNotStarted;
}

void RemoveIfUnused(OpenMovieFileRecord& record) {
  if (std::ranges::none_of(PathsOf(record), &SharedPath::uses)) RemoveOpenMovieFile(&record);
}

Result<FileRefNum> OpenFork(const FileSpec& spec, Fork fork, FilePermission permission) {
  FileRefNum file = 0;
  if (fork == Fork::kData) {
    TRY(OpenDataForkBySpec(&spec, permission, &file));
  } else {
    file = OpenResourceFileBySpec(&spec, permission);
    TRY(LastResourceError());
  }
  return file;
}

Error CloseFork(FileRefNum file, Fork fork) {
  if (fork == Fork::kData) return CloseForkByRefNum(file);
  CloseResourceFileByRefNum(file);
  return LastResourceError();
}

/// Adds a use to the path for reading or for writing, which is opened if it has none.
Result<FileRefNum> UsePath(OpenMovieFileRecord& record, Fork fork, FilePermission permission) {
  // Anything but plain reading goes to the writing path.
  const bool writes = permission != kPermissionRead;
  ForkPaths& paths = fork == Fork::kData ? record.data : record.resources;
  SharedPath& path = writes ? paths.writing : paths.reading;

  FileRefNum file = path.refNum;
  if (path.uses == 0) {
    // Asked only for the first writing use. Later writers share the open path and do not come
    // here.
    if (writes && IsMovieFileAlreadyOpen(&record.spec, fork == Fork::kResources)) return Error::kPermissionDenied;
    file = TRY(OpenFork(record.spec, fork, permission));
  }
  const CriticalSection::Guard guard(gOpenMovieFilesLock);
  // Number and count are set together under the lock, so a thread that holds it cannot see one
  // without the other. A first use goes from {0, 0} to {file, 1}.
  path = {file, path.uses + 1};
  return file;
}

Result<FileRefNum> UseBestPath(OpenMovieFileRecord& record, Fork fork, int8_t permission) {
  // The direct-writes bit is taken out so that the comparisons below see the access alone.
  const int8_t access = permission & ~kPermissionDirectWrites;
  if (access == kPermissionAny || (access & kPermissionWrite)) {
    const Result<FileRefNum> file = UsePath(record, fork, kPermissionReadWrite);
    if (file && fork == Fork::kData && (permission & kPermissionDirectWrites)) {
      // Bytes that earlier users left in the append buffer are flushed before the flag makes later
      // appends bypass it.
      FlushOpenMovieFile(*file);
      record.directWrites = true;
    }
    // kPermissionAny falls back to reading when the writing path cannot be had. An explicit
    // request to write gets the error instead.
    if (file || access != kPermissionAny) return file;
  }
  return UsePath(record, fork, kPermissionRead);
}

Error OpenPath(Handle alias, Fork fork, int8_t permission, FileRefNum* file) {
  if (!file) return Error::kBadParameter;
  *file = 0;
  FileSpec spec;
  TRY(ResolveAliasToFileSpec(alias, nullptr, kResolveMovieFile, &spec, nullptr));
  OpenMovieFileRecord* record = OpenMovieFileOf(spec);
  if (!record) TRY(AddOpenMovieFile(&spec, &record));

  // Runs on failure too, so a record added for a fork that did not open goes away again. A record
  // with other uses stays.
  const ScopeExit tidy([&] { RemoveIfUnused(*record); });
  *file = TRY(UseBestPath(*record, fork, permission));
  return Error::kNone;
}

Error ClosePath(OpenMovieFileRecord& record, SharedPath& path) {
  const FileRefNum file = path.refNum;
  // The path's address within the record tells its fork and direction. Appends go through
  // data.writing alone, so only that path has a buffer to flush and reset.
  const bool appends = &path == &record.data.writing;
  const Fork fork = appends || &path == &record.data.reading ? Fork::kData : Fork::kResources;
  // This must come before the path is cleared, since clearing also empties the append buffer.
  const Error flushed = appends ? FlushOpenMovieFile(file) : Error::kNone;
  {
    const CriticalSection::Guard guard(gOpenMovieFilesLock);
    path = {};
    if (appends) {
      record.appended = {};
      record.directWrites = false;
    }
  }
  // Not under the lock: closing waits for a queued read, whose completion routine may read again.
  const Error closed = CloseFork(file, fork);
  // The fork is closed even if the flush failed, and the flush error is the one reported.
  return Failed(flushed) ? flushed : closed;
}

Result<uint16_t> FlagsOf(FileRefNum file) {
  PString path;
  FileParamBlock block = {.name = &path, .refNum = file, .fork = {}};
  TRY(OpenForkInfoByBlock(&block));
  return +block.fork.flags;
}

}  // namespace

OpenMovieFileRecord* OpenMovieFileOf(FileRefNum file) {
  return FindRecord([&](OpenMovieFileRecord& record) { return PathOf(record, file) != nullptr; });
}

OpenMovieFileRecord* OpenMovieFileOf(const FileSpec& spec) {
  return FindRecord([&](OpenMovieFileRecord& record) { return FileSpecsEqual(&record.spec, &spec); });
}

Error FindOpenMovieFile(FileRefNum file, OpenMovieFileRecord** record) {
  return DeliverFound(OpenMovieFileOf(file), record);
}

Error FindOpenMovieFileBySpec(const FileSpec* spec, OpenMovieFileRecord** record) {
  return spec ? DeliverFound(OpenMovieFileOf(*spec), record) : Error::kBadParameter;
}

// The new record has no uses, so the caller must add one or remove the record. OpenPath does so
// through its scope guard.
Error AddOpenMovieFile(const FileSpec* spec, OpenMovieFileRecord** record) {
  if (!CurrentProcessRecord()) return Error::kMoviesNotStarted;
  if (!spec) return Error::kBadParameter;
  OpenMovieFileRecord* added = NewObject<OpenMovieFileRecord>();
  if (!added) return Error::kOutOfMemory;
  added->spec = {spec->volume, spec->directory, PString::From(spec->name.View())};

  const CriticalSection::Guard guard(gOpenMovieFilesLock);
  added->next = std::exchange(gFirstRecord, added);
  Deliver(record, added);
  return Error::kNone;
}

Error RemoveOpenMovieFile(OpenMovieFileRecord* record) {
  const CriticalSection::Guard guard(gOpenMovieFilesLock);
  // `link` points at the pointer that leads to the record, so the head and later records are
  // unlinked alike. `record` is only compared until it is found, so a pointer that is not in the
  // list is never read through.
  OpenMovieFileRecord** link = &gFirstRecord;
  while (*link && *link != record) link = &(*link)->next;
  TRY(DeliverFound(*link, nullptr));
  *link = record->next;
  DisposeObject(record);
  return Error::kNone;
}

Error OpenMovieFileCore(Handle alias, int8_t permission, FileRefNum* file, Word) {
  return OpenPath(alias, Fork::kData, permission, file);
}

Error OpenMovieResourcePath(Handle alias, int8_t permission, FileRefNum* file, Word) {
  return OpenPath(alias, Fork::kResources, permission, file);
}

Error CloseMovieFileCore(FileRefNum file) {
  if (file == 0) return Error::kNone;
  OpenMovieFileRecord* record = nullptr;
  TRY(FindOpenMovieFile(file, &record));
  SharedPath& path = *PathOf(*record, file);
  // With three uses this leaves two and the fork stays open. Only the last use goes on to
  // ClosePath.
  if (path.uses > 1) {
    --path.uses;
    return Error::kNone;
  }
  const Error outcome = ClosePath(*record, path);
  // Must follow ClosePath, which still writes to the record. The record may be gone after this.
  RemoveIfUnused(*record);
  return outcome;
}

void CloseAllMovieFiles() {
  // Each pass starts from the head and removes it, so the loop needs no saved link. Paths are
  // closed whatever their count, and errors do not stop the rest.
  while (OpenMovieFileRecord* record = gFirstRecord) {
    for (SharedPath* path : PathsOf(*record)) {
      if (path->uses > 0) ClosePath(*record, *path);
    }
    RemoveOpenMovieFile(record);
  }
}

// Volume and directory must match exactly, the name without regard to case.
bool FileSpecsEqual(const FileSpec* a, const FileSpec* b) {
  return a->volume == b->volume && a->directory == b->directory && EqualIgnoringCase(a->name.View(), b->name.View());
}

bool IsMovieFileAlreadyOpen(const FileSpec* spec, bool resourceFork) {
  return files::IsForkOpenForWriting(spec->name.View(), resourceFork);
}

// False also when the flags cannot be read, so it does not prove a resource fork.
bool IsDataForkRefNum(FileRefNum file) {
  const Result<uint16_t> flags = FlagsOf(file);
  return flags && !(*flags & kForkIsResourceFork);
}

bool IsWritableRefNum(FileRefNum file) {
  const Result<uint16_t> flags = FlagsOf(file);
  return flags && (*flags & kForkIsWritable);
}

}  // namespace hvml::media
