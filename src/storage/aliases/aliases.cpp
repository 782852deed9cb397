/*
 * Makes alias records in handles, refreshes them and finds the files they stand for. Host paths
 * are turned into the platform's form before they are recorded or compared. New and refreshed
 * records both pass through BuildAliasRecordData. Both locating routines go through Locate, which
 * tries the path relative to the from-file before the recorded one; when the target turns up at
 * another path, LocateAliasTarget refreshes the record.
 */
#include "storage/aliases/aliases.h"

#include "core/handles.h"
#include "storage/aliases/alias_record.h"
#include "storage/files/host_file.h"

namespace hvml::aliases {
namespace {

constexpr uint32_t kAnySearchRule = kAliasSearchFast | kAliasSearchThorough | kAliasSearchRelativeFirst;

/// Takes a path that is relative to the current folder too.
Result<std::string> PlatformPathOf(std::string_view hostPath) {
  if (hostPath.empty() || IsFullHostPath(hostPath)) return HostPathToPlatformPath(hostPath);

  char full[sizeof(PString)];
  const DWORD length = GetFullPathNameA(std::string(hostPath).c_str(), sizeof full, full, nullptr);
  // When the buffer is too small the call answers the size it needs, so a length that does not fit
  // means failure.
  if (length == 0 || length >= sizeof full) return Error::kBadFileName;
  return HostPathToPlatformPath({full, length});
}

/// Makes `alias` the record for a target, keeping what is the owner's of `record`. Answers whether any byte changed.
Result<bool> BuildAliasRecordData(const FileSpec* from, std::string_view targetPath, FileAliasRecord record,
                                  Handle alias) {
  record.targetPath = targetPath;
  record.levels = from ? LevelsBetween(TRY(PlatformPathOf(from->name.View())), targetPath) : std::nullopt;
  // The flag can only be cleared here: a minimal record starts with it set and lets the path's
  // ending decide, while MakeFileAlias starts without it.
  record.isFolder = record.isFolder && targetPath.ends_with(kPlatformSeparator);

  // On a refresh `record.appended` points into `alias` itself, so the new bytes are gathered in a
  // separate buffer before the handle is changed.
  ByteWriter writer;
  WriteAliasRecord(writer, record);
  if (!writer.Ok()) return Error::kOutOfMemory;
  if (std::ranges::equal(writer.Written(), BytesOf(alias))) return false;
  TRY(SetHandleBytes(writer.Written().data(), alias, writer.Size()));
  return true;
}

Error MakeRecord(const FileSpec* from, std::string_view targetPath, const FileAliasRecord& record, Handle* alias) {
  // Owned until it is filled, so that a failure frees it and leaves `*alias` as it was.
  OwnedHandle made(AllocateHandle(0));
  if (!made) return Error::kOutOfMemory;
  TRY(BuildAliasRecordData(from, targetPath, record, made.Get()));
  *alias = made.Take();
  return Error::kNone;
}

Error MakeMinimalRecord(std::string_view hostPath, Handle* alias) {
  if (!alias) return Error::kBadParameter;
  *alias = nullptr;
  const std::string path = TRY(PlatformPathOf(hostPath));
  const size_t volumeEnd = path.find(kPlatformSeparator);
  // A volume name must stand before the first separator; ReadAliasRecord would refuse a record in
  // which it is empty.
  if (volumeEnd == 0 || volumeEnd == path.npos) return Error::kBadParameter;
  return MakeRecord(nullptr, path, {.isFolder = true}, alias);
}

struct Location {
  std::string hostPath;
  bool hasMoved;
};

Result<Location> LookAt(std::string_view path, std::string_view recordedPath) {
  std::string hostPath = TRY(PlatformPathToHostPath(path));
  if (Failed(files::TestHostPath(hostPath))) return Error::kFileNotFound;
  return Location{std::move(hostPath), path != recordedPath};
}

Result<Location> LookRelativeTo(const FileSpec& from, std::string_view recordedPath, Levels levels) {
  const std::optional<std::string> path = FollowLevels(TRY(PlatformPathOf(from.name.View())), recordedPath, levels);
  return path ? LookAt(*path, recordedPath) : Error::kFileNotFound;
}

Result<Location> Locate(const FileSpec* from, const FileAliasRecord& record) {
  if (!record.targetPath) return Error::kFileNotFound;
  if (from && record.levels) {
    // Any failure here, such as levels that cannot be followed, falls through to the recorded
    // path.
    if (Result<Location> found = LookRelativeTo(*from, *record.targetPath, *record.levels)) return found;
  }
  // Comparing the recorded path with itself leaves hasMoved false.
  return LookAt(*record.targetPath, *record.targetPath);
}

}  // namespace

Error MakeFileAlias(const FileSpec* from, const FileSpec* target, Handle* alias) {
  if (!alias) return Error::kBadParameter;
  *alias = nullptr;
  return target ? MakeRecord(from, TRY(PlatformPathOf(target->name.View())), {}, alias) : Error::kBadParameter;
}

Error MakeMinimalFileAlias(const FileSpec* target, Handle* alias) {
  // A null target takes the same way as an empty path, so `*alias` is cleared for it too.
  return MakeMinimalRecord(target ? target->name.View() : "", alias);
}

Error MakeFileAliasFromPath(int16_t pathLength, const char* path, Word, Word, Handle* alias) {
  return MakeMinimalRecord(path && pathLength > 0 ? std::string_view(path, pathLength) : "", alias);
}

Error RefreshFileAlias(const FileSpec* from, const FileSpec* target, Handle alias, Flag* changed) {
  if (changed) *changed = false;
  if (!target) return Error::kBadParameter;
  const std::string targetPath = TRY(PlatformPathOf(target->name.View()));
  // The old record must be readable, since its user type and appended bytes carry over into the
  // new one.
  const bool differs = TRY(BuildAliasRecordData(from, targetPath, TRY(ReadAliasRecord(BytesOf(alias))), alias));
  if (changed) *changed = differs;
  return Error::kNone;
}

Error LocateAliasTargetEx(const FileSpec* from, uint32_t rules, Handle alias, int16_t* count, FileSpec* targets,
                          Flag* needsUpdate, Word, Word) {
  if (needsUpdate) *needsUpdate = false;
  // A relative search alone needs a from-file to start at. Past this test the rules play no part:
  // Locate goes by `from` and the record's levels.
  const bool hasRule = rules & kAnySearchRule && (from || rules != kAliasSearchRelativeFirst);
  if (!targets || !count || *count < 1 || !hasRule) return Error::kBadParameter;

  const Location found = TRY(Locate(from, TRY(ReadAliasRecord(BytesOf(alias)))));
  *count = 1;
  *targets = FileSpec::FromPath(found.hostPath);
  if (needsUpdate) *needsUpdate = found.hasMoved;
  return Error::kNone;
}

Error LocateAliasTarget(const FileSpec* from, Handle alias, FileSpec* target, Flag* updated) {
  if (updated) *updated = false;
  // The caller may be having its from-file replaced by the target.
  const FileSpec origin = FileSpec::FromPath(from ? from->name.View() : "");
  int16_t count = 1;
  Flag hasMoved;
  TRY(LocateAliasTargetEx(from, from ? kAliasSearchRelativeFirst : kAliasSearchFast, alias, &count, target, &hasMoved));
  // Without a from-file only the recorded path is tried, so hasMoved is false and the empty origin
  // goes unused.
  return hasMoved ? RefreshFileAlias(&origin, target, alias, updated) : Error::kNone;
}

Error GetFileAliasInfo(Handle alias, int16_t index, BoundedPString<63>* text) {
  if (!text) return Error::kBadParameter;
  text->Assign("");
  // Read whatever the index is, so a record that is too short fails even where the answer would be
  // a question mark.
  const std::optional<std::string_view> path = TRY(ReadAliasTargetPath(BytesOf(alias)));
  if (index != kAliasInfoPath) {
    text->Assign("?");
  } else if (path) {
    const std::string hostPath = TRY(PlatformPathToHostPath(*path));
    // A path that does not fit is refused rather than cut; a record without a path leaves the text
    // empty.
    if (hostPath.size() > sizeof text->text) return Error::kBadFileName;
    text->Assign(hostPath);
  }
  return Error::kNone;
}

}  // namespace hvml::aliases
