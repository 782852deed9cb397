// The table of open forks. Completion routines reach it from the I/O thread, so it has a guard of its own, and whoever
// uses a record shares in its ownership.
#pragma once

#include <memory>
#include <vector>

#include "hvml/files.h"
#include "storage/files/fork_lock.h"
#include "storage/files/fork_search.h"
#include "storage/files/host_file.h"

namespace hvml::files {

struct OpenFileRecord {
  FileRefNum refNum = 0;
  ForkKind kind = ForkKind::kData;
  bool openedForWriting = false;
  std::string filePath;  ///< Of the file that the fork belongs to.
  ForkPlace place;
  int32_t start = 0;  ///< Of the fork in its host file.

  ForkLock lock;

  // These change under the lock only, but may be looked at without it.
  std::atomic<int32_t> length = 0;
  std::atomic<int32_t> hostFileSize = 0;
  std::atomic<int32_t> mark = 0;
  std::atomic<bool> needsFlush = false;
  std::atomic<bool> knownWritable = false;
  HostFile host;
};

using OpenFile = std::shared_ptr<OpenFileRecord>;

/// kFileNotOpen when there is none.
Result<OpenFile> FindOpenFileByRefNum(FileRefNum refNum);
/// The newest such fork, or null.
OpenFile FindOpenFileByPath(std::string_view filePath, ForkKind kind);
std::vector<OpenFile> AllOpenFiles();

/// kEndOfFile for the resource fork of a file that has none.
Result<FileRefNum> OpenForkByPermission(const std::string& filePath, FilePermission permission, ForkKind kind);
/// Makes a read-only data fork of a handle that the caller has opened. After a failure it is still the caller's.
Result<FileRefNum> AdoptHostHandle(const std::string& filePath, HANDLE handle);

/// Waits for the fork's queued transfer and for that transfer's completion routine.
Error CloseOpenFileRecord(const OpenFile& file);

}  // namespace hvml::files
