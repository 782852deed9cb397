/*
 * Finds where a file's forks lie by trying layouts against the disk, and remembers the resource
 * forks that it found. A search asks the cache first, then opens each candidate, locates the
 * fork's bytes and checks its header; the first that passes is stored. Threads share gCache under
 * gCacheGuard, which is not held during disk work. Entries stay until they are removed, so code
 * that deletes or moves a fork has to drop them.
 */
#include "storage/files/fork_search.h"

#include <array>
#include <vector>

#include "core/critical_section.h"
#include "storage/files/host_file.h"
#include "support/text.h"

namespace hvml::files {
namespace {

struct ForkPathCacheEntry {
  std::string filePath;
  ForkPlace place;
};

CriticalSection gCacheGuard;
std::vector<ForkPathCacheEntry> gCache;

std::optional<ForkPlace> FindForkPathCacheEntry(const std::string& filePath) {
  CriticalSection::Guard guard(gCacheGuard);
  for (const ForkPathCacheEntry& entry : gCache) {
    // The place is copied out while the guard is held, as another thread may erase the entry right
    // after.
    if (EqualIgnoringCase(entry.filePath, filePath)) return entry.place;
  }
  return std::nullopt;
}

/// Reads the short runs of a file by which its format is recognised. Each run replaces the one before.
class FileSampler {
 public:
  static Result<FileSampler> Open(const std::string& path) {
    return FileSampler(TRY(HostFile::OpenExisting(path, HostFile::Access::kRead)));
  }

  // The view points into bytes_, so it is good until the next call. Near the end of the file it is
  // shorter than `count`, which must not exceed kForkDirectoryBytes.
  Result<ByteView> At(int32_t position, int32_t count) {
    const ByteSpan room = ByteSpan(bytes_).first(count);
    return ByteView(room.first(TRY(file_.ReadAt(position, room))));
  }

  Result<ByteView> Head() { return At(0, kForkDirectoryBytes); }
  // A file shorter than the run is read from 0, so Head and Tail then give the same bytes.
  Result<ByteView> Tail() { return At(std::max(TRY(file_.Size()) - kForkDirectoryBytes, 0), kForkDirectoryBytes); }
  Result<int32_t> Size() const { return file_.Size(); }

 private:
  explicit FileSampler(HostFile file) : file_(std::move(file)) {}

  HostFile file_;
  std::array<uint8_t, kForkDirectoryBytes> bytes_{};
};

Error ProbeResourceFork(const ForkPlace& place) {
  FileSampler file = TRY(FileSampler::Open(place.path));
  const int32_t size = TRY(file.Size());
  // An empty host file beside the original counts as an empty fork, since it has no header to
  // check.
  if (size == 0 && !IsInsideOwnFile(place.layout)) return Error::kNone;

  const ForkExtent fork = TRY(LocateForkInLayout(place, size, ForkKind::kResource));
  return ValidateResourceHeader(fork.length, TRY(file.At(fork.start, kResourceForkHeaderBytes))).error();
}

}  // namespace

std::optional<ForkPlace> FindResourceForkPath(const std::string& filePath) {
  if (filePath.empty()) return std::nullopt;
  // A hit is returned without a probe. A miss is not remembered, so a file with no fork goes
  // through the whole table again at the next call.
  if (std::optional<ForkPlace> cached = FindForkPathCacheEntry(filePath)) return cached;

  for (const ForkLayoutCode layout : kForkLayoutTable) {
    const Result<std::string> forkPath = BuildForkPath(filePath, layout);
    if (!forkPath) continue;
    const ForkPlace place = {layout, *forkPath};
    if (Failed(ProbeResourceFork(place))) continue;
    AddForkPathCacheEntry(filePath, place);
    return place;
  }
  return std::nullopt;
}

ForkLayoutCode DetectForkLayout(const std::string& filePath) {
  const Result<std::string> container = BuildForkPath(filePath, ForkLayoutCode::kSiblingContainer);
  if (container && !Failed(TestHostPath(*container))) return ForkLayoutCode::kSiblingContainer;

  Result<FileSampler> file = FileSampler::Open(filePath);
  if (!file) return ForkLayoutCode::kWholeFile;
  if (const auto head = file->Head(); head && IsTwoForkContainer(*head)) return ForkLayoutCode::kContainer;
  if (const auto tail = file->Tail(); tail && HasForkTrailer(*tail)) return ForkLayoutCode::kTrailer;
  return ForkLayoutCode::kWholeFile;
}

Result<ForkExtent> LocateForkInLayout(const ForkPlace& place, int32_t hostSize, ForkKind kind) {
  const ForkExtent wholeFile = {0, hostSize};
  if (kind == ForkKind::kData && !IsInsideOwnFile(place.layout)) return wholeFile;
  if (place.layout == ForkLayoutCode::kHiddenFolder) {
    // A host file of 2048 bytes gives start 512 and length 1536; one of 300 gives length 0, not a
    // negative one.
    return ForkExtent{kHiddenFolderHeaderBytes, std::max(hostSize - kHiddenFolderHeaderBytes, 0)};
  }
  if (IsSeparateForkLayout(place.layout)) return wholeFile;

  FileSampler file = TRY(FileSampler::Open(place.path));
  if (place.layout == ForkLayoutCode::kTrailer) return LocateTrailerFork(TRY(file.Tail()), hostSize, kind);
  return LocateContainerFork(TRY(file.Head()), hostSize, kind);
}

Error CreateResourceForkFile(const std::string& filePath) {
  std::optional<ForkPlace> place = FindResourceForkPath(filePath);
  if (!place) place = {ForkLayoutCode::kSibling, TRY(BuildForkPath(filePath, ForkLayoutCode::kSibling))};
  // A fork that is still there makes this fail with kFileExists before the cache changes. If the
  // cache names a file since deleted, the fork is made anew at that place.
  TRY(HostCreateFile(place->path));
  AddForkPathCacheEntry(filePath, *place);
  return Error::kNone;
}

void AddForkPathCacheEntry(const std::string& filePath, const ForkPlace& place) {
  CriticalSection::Guard guard(gCacheGuard);
  // Removing first keeps one entry for a file path. The guard is already held and is taken again
  // inside, so CriticalSection has to be recursive.
  RemoveForkPathCacheEntry(filePath);
  gCache.push_back({filePath, place});
}

void RemoveForkPathCacheEntry(const std::string& filePath) {
  CriticalSection::Guard guard(gCacheGuard);
  std::erase_if(gCache, [&](const ForkPathCacheEntry& entry) { return EqualIgnoringCase(entry.filePath, filePath); });
}

void RemoveForkPathCacheEntriesAt(const std::string& forkPath) {
  CriticalSection::Guard guard(gCacheGuard);
  std::erase_if(gCache, [&](const ForkPathCacheEntry& entry) { return EqualIgnoringCase(entry.place.path, forkPath); });
}

void ClearForkPathCache() {
  CriticalSection::Guard guard(gCacheGuard);
  gCache = {};
}

}  // namespace hvml::files
