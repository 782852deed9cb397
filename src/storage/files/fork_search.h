// Finding the forks of a file on the host. Where a resource fork was found is remembered, and then trusted.
// Completion routines reach this from the I/O thread, so it has a guard of its own.
#pragma once

#include <optional>
#include <string>

#include "storage/files/embedded_forks.h"

namespace hvml::files {

/// The host file that holds a fork, and how.
struct ForkPlace {
  ForkLayoutCode layout;
  std::string path;
};

/// The first layout under which the file has a resource fork that is empty or starts with a sound header.
std::optional<ForkPlace> FindResourceForkPath(const std::string& filePath);

/// The layout of the file's data fork.
ForkLayoutCode DetectForkLayout(const std::string& filePath);

/// Which bytes of a place, whose host file has `hostSize` of them, are the fork.
Result<ForkExtent> LocateForkInLayout(const ForkPlace& place, int32_t hostSize, ForkKind kind);

/// Gives the file an empty resource fork; kFileExists if it has one.
Error CreateResourceForkFile(const std::string& filePath);

void AddForkPathCacheEntry(const std::string& filePath, const ForkPlace& place);
void RemoveForkPathCacheEntry(const std::string& filePath);
/// For a fork that is gone from `forkPath`. Files that differ only in their extension may have shared it.
void RemoveForkPathCacheEntriesAt(const std::string& forkPath);
void ClearForkPathCache();

}  // namespace hvml::files
