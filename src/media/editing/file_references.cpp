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

/// An alias record whose user type is the direction. A tail after the alias names the movie that it belongs to.
struct FileReference {
  FourCc direction = 0;
  bool hasTail = false;
  uint16_t aliasSize = 0;
  int16_t resourceId = 0;
};

FileReference ParseReference(ByteView bytes) {
  ByteReader resource(bytes);
  FileReference reference = {.direction = resource.U32(), .aliasSize = resource.U16()};
  resource.Seek(reference.aliasSize);
  const FourCc tag = resource.U32();
  reference.resourceId = resource.I16();
  resource.Skip(sizeof(uint16_t));
  reference.hasTail = resource.Ok() && tag == kMovieResourceType;
  return reference;
}

FourCc Opposite(FourCc direction) { return direction == kForward ? kBack : kForward; }

/// Calls `visit(resource)` for each resource of the type in the file (0 for the current one), from the last to the
/// first. Answers the last answer, or no error when there was nothing to visit.
Error ForEachResourceOfType(FileRefNum file, FourCc type, auto visit) {
  const CurrentResourceFileScope current;
  if (file != 0) {
    MakeResourceFileCurrent(file);
    TRY(LastResourceError());
  }
  Error last = Error::kNone;
  for (int16_t index = CountResourcesOfTypeInCurrentFile(type); index > 0; --index) {
    if (const Handle resource = ResourceAtIndexInCurrentFile(type, index)) last = visit(resource);
  }
  return last;
}

/// Marks whether a file takes part in references between movie files. Windows keeps no such mark on a file, and the
/// file layer stores none, so all that can fail is finding the file and reading its information.
Error SetMovieRefsFileFlag(FileRefNum file, bool set) {
  FileSpec spec = {};
  TRY(FileSpecFromRefNum(file, &spec));
  FileTypeInfo info = {};
  TRY(FileInfoBySpec(&spec, &info));
  static_cast<void>(set);
  return Error::kNone;
}

/// What is left of a file's references after some have been removed.
struct Walk {
  Error outcome = Error::kNone;  ///< The last failure.
  bool othersRemain = false;     ///< A reference that `remains` holds for is still there.
};

/// Removes from a file each reference for which `isUnwanted(reference, alias)` holds, and then calls
/// `follow(reference, alias)` for it.
Walk RemoveReferences(FileRefNum file, auto isUnwanted, auto follow, auto remains) {
  Walk walk;
  const Error error = ForEachResourceOfType(file, kAliasResourceType, [&](Handle resource) {
    const FileReference reference = ParseReference(BytesOf(resource));
    OwnedHandle alias;
    if (reference.hasTail) {
      Result<OwnedHandle> copy = DuplicateOf(resource);
      if (!copy) return walk.outcome = copy.error();
      alias = std::move(*copy);
      ResizeHandle(alias.Get(), reference.aliasSize);
    }
    if (!alias || !isUnwanted(reference, alias.Get())) {
      walk.othersRemain |= remains(reference);
      FreeResourceHandle(resource);
      return walk.outcome;
    }

    RemoveResourceFromFile(resource);
    Error removal = LastResourceError();
    if (!Failed(removal)) {
      ReleaseHandle(resource);
      removal = follow(reference, alias.Get());
    }
    if (Failed(removal)) walk.outcome = removal;
    return walk.outcome;
  });
  if (Failed(error)) walk.outcome = error;
  return walk;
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
  const FourCc counterpart = Opposite(removed.direction);
  const auto isCounterpart = [&](const FileReference& reference, Handle target) {
    return reference.direction == counterpart && reference.resourceId == removed.resourceId && LeadsTo(target, origin);
  };
  const auto isReference = [](const FileReference& reference) {
    return reference.direction == kForward || reference.direction == kBack;
  };
  const Walk walk = RemoveReferences(
      file.Get(), isCounterpart, [](auto&&...) { return Error::kNone; }, isReference);
  if (!walk.othersRemain) SetMovieRefsFileFlag(file.Get(), false);
  WriteBackResourceFileByRefNum(file.Get());
  return walk.outcome;
}

Error RemoveBothEnds(FileRefNum file, FourCc direction, int16_t resourceId) {
  FileSpec origin = {};
  TRY(FileSpecFromRefNum(file, &origin));
  const auto isUnwanted = [=](const FileReference& reference, Handle) {
    return reference.direction == direction && (resourceId == kEveryMovie || reference.resourceId == resourceId);
  };
  const auto followed = [&](const FileReference& removed, Handle alias) {
    return RemoveCounterparts(origin, removed, alias);
  };
  const auto isOtherKind = [=](const FileReference& reference) { return reference.direction == Opposite(direction); };
  const Walk walk = RemoveReferences(file, isUnwanted, followed, isOtherKind);
  if (!walk.othersRemain) SetMovieRefsFileFlag(file, false);
  return walk.outcome;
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
