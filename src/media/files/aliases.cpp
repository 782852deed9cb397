/*
 * Makes aliases of files, finds the files behind aliases, and keeps the data reference that stands
 * for a movie's own file. References are copied on the way in and on the way out, so the movie and
 * its callers never share a handle.
 */
#include "media/files/aliases.h"

#include "hvml/aliases.h"
#include "media/errors.h"
#include "media/layer/utilities.h"
#include "media/records/records.h"

namespace hvml::media {

Result<OwnedHandle> AliasOf(const FileSpec& spec) {
  OwnedHandle alias;
  TRY(MakeMinimalFileAlias(&spec, alias.Out()));
  return alias;
}

Result<OwnedHandle> AliasOfOpenFile(FileRefNum file) {
  FileSpec spec = {};
  TRY(FileSpecFromRefNum(file, &spec));
  return AliasOf(spec);
}

// On success the alias belongs to the caller; if none can be made, it is null.
Error NewFileAlias(FileRefNum file, Handle* alias) {
  if (!alias) return Error::kBadParameter;
  *alias = nullptr;
  *alias = TRY(AliasOfOpenFile(file)).Take();
  return Error::kNone;
}

Error NewAliasForFileSpec(const FileSpec* spec, Handle* alias, bool minimal) {
  if (!spec || !alias) return Error::kBadParameter;
  FileSpec file = FileSpec::FromPath(spec->name.View());
  MakeFileSpecChecked(spec->volume, spec->directory, &spec->name, &file);

  *alias = nullptr;
  const Error error = minimal ? MakeMinimalFileAlias(&file, alias) : MakeFileAlias(nullptr, &file, alias);
  // If the spec yields no alias, the text of the name alone has to do, and `minimal` no longer
  // matters.
  return Failed(error) ? MakeFileAliasFromPath(spec->name.length, spec->name.text, 0, 0, alias) : Error::kNone;
}

Error ResolveAliasToFileSpec(Handle alias, const FileSpec* base, uint32_t, FileSpec* file, Flag* changed) {
  Flag updated = false;
  const Error error = LocateAliasTarget(base, alias, file, &updated);
  // Delivered even if the target was not found; `changed` may be null.
  Deliver(changed, updated);
  return error;
}

Error ResolveAliasRelative(Handle alias, Handle base, uint32_t flags, FileSpec* file, Flag* changed, Track, int32_t) {
  FileSpec baseFile;
  // The base is an alias itself and is resolved first. If that fails, the search goes on without a
  // base instead of giving up.
  const bool hasBase = base && !Failed(ResolveAliasToFileSpec(base, nullptr, flags, &baseFile, nullptr));
  return ResolveAliasToFileSpec(alias, hasBase ? &baseFile : nullptr, flags, file, changed);
}

Error SetMovieDefaultDataRef(Movie movie, Handle reference, FourCc type) {
  if (!reference) return Error::kBadParameter;
  // Puts the copy into the local `reference`, so the caller keeps its own handle. If copying
  // fails, the movie still has its old reference.
  TRY(DuplicateHandleInPlace(&reference));
  (*movie)->defaultDataRef.Reset(reference);
  (*movie)->defaultDataRefType = type;
  return Error::kNone;
}

Error GetMovieDefaultDataRef(Movie movie, Handle* reference, FourCc* type) {
  Deliver(type, (*movie)->defaultDataRefType);
  Deliver(reference, (*movie)->defaultDataRef.Get());
  // At this point `reference` holds the movie's own handle, which is replaced by a copy. A movie
  // without a reference gives null and no error.
  return reference && *reference ? DuplicateHandleInPlace(reference) : Error::kNone;
}

}  // namespace hvml::media
