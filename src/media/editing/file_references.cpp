#include "media/editing/file_references.h"

#include "media/files/aliases.h"
#include "media/files/open_files.h"
#include "media/layer/utilities.h"
#include "support/byte_reader.h"

namespace hvml::media {
namespace {

constexpr FourCc kAliasResourceType = "alis"_cc;
constexpr FourCc kForward = "fore"_cc;
constexpr FourCc kBack = "back"_cc;
constexpr int16_t kEveryMovie = 0;

/// An alias record whose user type is the direction, followed by the movie that it belongs to.
struct FileReference {
  FourCc direction;
  uint16_t aliasSize;
  int16_t resourceId;
};

std::optional<FileReference> ParseReference(ByteView bytes) {
  ByteReader resource(bytes);
  const FourCc direction = resource.U32();
  const uint16_t aliasSize = resource.U16();
  resource.Seek(aliasSize);
  const FourCc type = resource.U32();
  const int16_t resourceId = resource.I16();
  resource.Skip(sizeof(uint16_t));
  if (!resource.Ok() || type != kMovieResourceType) return std::nullopt;
  return FileReference{direction, aliasSize, resourceId};
}

/// Removes from a file each reference for which `isUnwanted(reference, alias)` holds, and then calls `follow` likewise.
/// Answers the last failure.
Error RemoveReferences(FileRefNum file, auto isUnwanted, auto follow) {
  const CurrentResourceFileScope current(file);
  TRY(LastResourceError());
  Error outcome = Error::kNone;
  for (int16_t index = CountResourcesOfTypeInCurrentFile(kAliasResourceType); index > 0; --index) {
    const Handle resource = ResourceAtIndexInCurrentFile(kAliasResourceType, index);
    if (!resource) continue;
    const std::optional<FileReference> reference = ParseReference(BytesOf(resource));
    OwnedHandle alias = reference ? TRY(DuplicateOf(resource)) : OwnedHandle();
    if (alias) ResizeHandle(alias.Get(), reference->aliasSize);
    if (!alias || !isUnwanted(*reference, alias.Get())) {
      FreeResourceHandle(resource);
      continue;
    }

    RemoveResourceFromFile(resource);
    Error error = LastResourceError();
    if (!Failed(error)) {
      ReleaseHandle(resource);
      error = follow(*reference, alias.Get());
    }
    if (Failed(error)) outcome = error;
  }
  return outcome;
}

bool LeadsTo(Handle alias, const FileSpec& file) {
  FileSpec target = {};
  Flag changed = false;
  return !Failed(ResolveAliasToFileSpec(alias, nullptr, kResolveMovieFile, &target, &changed)) &&
         FileSpecsEqual(&target, &file);
}

/// In the file that `alias` names, removes what answers to a reference that `origin` had.
Error RemoveCounterparts(const FileSpec& origin, const FileReference& removed, Handle alias) {
  const CurrentResourceFileScope current;
  OwnedMovieFile file;
  TRY(OpenMovieResourcePath(alias, kPermissionReadWrite, file.Out(), 0));
  const FourCc opposite = removed.direction == kForward ? kBack : kForward;
  const auto isCounterpart = [&](const FileReference& reference, Handle target) {
    return reference.direction == opposite && reference.resourceId == removed.resourceId && LeadsTo(target, origin);
  };
  const Error outcome = RemoveReferences(file.Get(), isCounterpart, [](auto&&...) { return Error::kNone; });
  WriteBackResourceFileByRefNum(file.Get());
  return outcome;
}

Error RemoveBothEnds(FileRefNum file, FourCc direction, int16_t resourceId) {
  FileSpec origin = {};
  TRY(FileSpecFromRefNum(file, &origin));
  const auto isUnwanted = [=](const FileReference& reference, Handle) {
    return reference.direction == direction && (resourceId == kEveryMovie || reference.resourceId == resourceId);
  };
  return RemoveReferences(file, isUnwanted, [&](const FileReference& removed, Handle alias) {
    return RemoveCounterparts(origin, removed, alias);
  });
}

}  // namespace

Error RemoveForwardMovieReferences(FileRefNum file, int16_t resourceId) {
  return RemoveBothEnds(file, kForward, resourceId);
}

Error RemoveBackMovieReferences(FileRefNum file) { return RemoveBothEnds(file, kBack, kEveryMovie); }

void GuardFileInUseByMovies(FileParamBlock* block) {
  if (!block || !OpenMovieFileOf(block->refNum)) return;
  block->result = Error::kPermissionDenied;
  block->refNum = -1;
}

}  // namespace hvml::media
