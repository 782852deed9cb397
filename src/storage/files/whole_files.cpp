// The calls that name, create, delete and rename a file together with its resource fork.
#include "storage/files/calls.h"
#include "storage/files/file_layer.h"
#include "support/text.h"

namespace hvml::files {
namespace {

bool FolderExistsFor(std::string_view path) {
  const std::string folder(DirectoryPartOfPath(path));
  return folder.empty() || !Failed(TestHostPath(folder));
}

/// Whether the fork is in a host file of its own beside the data fork's, which has to be moved by itself.
bool MovesSeparately(ForkLayoutCode layout) {
  return !IsInsideOwnFile(layout) && layout != ForkLayoutCode::kAlternateStream;
}

/// Files whose names differ only in a short extension share one sibling fork. Whether a file other than the one at
/// `path` still has its resources in it.
bool ForkServesAnotherFile(const std::string& path, const ForkPlace& fork) {
  constexpr std::string_view kSiblingExtension = ".hvr";
  if (fork.layout != ForkLayoutCode::kSibling || fork.path.size() < kSiblingExtension.size()) return false;
  const std::string folder(DirectoryPartOfPath(fork.path));
  // Every name that leads to the fork starts as the fork's name does.
  const std::string stem = fork.path.substr(0, fork.path.size() - kSiblingExtension.size());
  for (const std::string& name : HostFilesMatching(stem + "*")) {
    const std::string other = folder + name;
    if (EqualIgnoringCase(other, path) || EqualIgnoringCase(other, fork.path)) continue;
    const Result<std::string> itsFork = BuildForkPath(other, ForkLayoutCode::kSibling);
    if (itsFork && EqualIgnoringCase(*itsFork, fork.path)) return true;
  }
  return false;
}

Error DeleteBothForks(const std::string& path) {
  if (FindOpenFileByPath(path, ForkKind::kData) || FindOpenFileByPath(path, ForkKind::kResource)) {
    return Error::kFileBusy;
  }
  const Error dataError = HostDeleteFile(path);
  if (Failed(dataError) && dataError != Error::kFileNotFound) return dataError;

  const std::optional<ForkPlace> fork = FindResourceForkPath(path);
  if (!fork) return dataError;
  if (ForkServesAnotherFile(path, *fork)) {
    RemoveForkPathCacheEntry(path);
    return dataError;
  }
  const Error forkError = HostDeleteFile(fork->path);
  if (!Failed(forkError) || forkError == Error::kFileNotFound) RemoveForkPathCacheEntriesAt(fork->path);
  return Failed(dataError) ? forkError : Error::kNone;
}

/// Moves both host files or neither. A file may consist of its resource fork alone. A fork that another file still
/// uses stays where it is, and the file takes a copy of it; a new name that leads to the same fork takes the fork.
Error RenameWithSeparateFork(const std::string& oldPath, const std::string& newPath, const ForkPlace& oldFork) {
  const ForkPlace newFork = {oldFork.layout, TRY(BuildForkPath(newPath, oldFork.layout))};
  const bool sameFork = EqualIgnoringCase(newFork.path, oldFork.path);
  const bool shared = !sameFork && ForkServesAnotherFile(oldPath, oldFork);
  if (!sameFork) {
    TRY(TestHostPathIsFree(newFork.path));
    TRY(shared ? HostCopyFile(oldFork.path, newFork.path) : HostRenameFile(oldFork.path, newFork.path));
  }

  const Error error = HostRenameFile(oldPath, newPath);
  // Without a data file, a file whose fork belongs to another too has nothing of its own to move.
  if (Failed(error) && (error != Error::kFileNotFound || shared)) {
    if (shared) {
      HostDeleteFile(newFork.path);
    } else if (!sameFork) {
      HostRenameFile(newFork.path, oldFork.path);
    }
    return error;
  }
  if (shared || sameFork) {
    RemoveForkPathCacheEntry(oldPath);
  } else {
    RemoveForkPathCacheEntriesAt(oldFork.path);
  }
  AddForkPathCacheEntry(newPath, newFork);
  return Error::kNone;
}

Error RenameBothForks(const std::string& oldPath, const std::string& newPath) {
  TRY(TestHostPathIsFree(newPath));
  const std::optional<ForkPlace> fork = FindResourceForkPath(oldPath);
  if (fork && MovesSeparately(fork->layout)) return RenameWithSeparateFork(oldPath, newPath, *fork);
  if (!fork && FindResourceForkPath(newPath)) return Error::kFileExists;

  TRY(HostRenameFile(oldPath, newPath));
  RemoveForkPathCacheEntry(oldPath);
  if (!fork) return Error::kNone;
  if (const Result<std::string> forkPath = BuildForkPath(newPath, fork->layout)) {
    AddForkPathCacheEntry(newPath, {fork->layout, *forkPath});
  }
  return Error::kNone;
}

}  // namespace

Error MakeFileSpecChecked(int16_t volume, int32_t directory, const PString* name, FileSpec* spec) {
  if (!name) return Error::kBadParameter;
  const std::string path = PathOf(*name);
  const bool exists = !Failed(TestHostPath(path));
  if (!exists && !FolderExistsFor(path)) return Error::kBadParameter;

  if (spec) *spec = {volume, directory, PString::From(path)};
  return exists ? Error::kNone : Error::kFileNotFound;
}

Error CreateFileBySpec(const FileSpec* spec, FourCc, FourCc, int16_t) {
  return spec ? HostCreateFile(PathOf(spec->name)) : Error::kBadParameter;
}

Error CreateNamedFile(FileParamBlock& block) {
  return block.name ? HostCreateFile(PathOf(*block.name)) : Error::kBadParameter;
}

Error CreateFileWithResourceFork(std::string_view path) {
  TRY(HostCreateFile(std::string(path)));
  return CreateResourceForkFile(std::string(path));
}

Error DeleteFileBySpec(const FileSpec* spec) {
  return spec ? DeleteBothForks(PathOf(spec->name)) : Error::kBadParameter;
}

Error DeleteFileByName(const PString* name, int16_t) {
  return name ? DeleteBothForks(PathOf(*name)) : Error::kBadParameter;
}

Error RenameFileWithForks(const PString* oldName, int16_t, const PString* newName) {
  return oldName && newName ? RenameBothForks(PathOf(*oldName), PathOf(*newName)) : Error::kBadParameter;
}

}  // namespace hvml::files
