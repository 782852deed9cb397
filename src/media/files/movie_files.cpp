/*
 * Creates, opens and deletes movie files on top of the table of open files. Creation goes in a
 * fixed order: data fork, resource fork, an optional empty movie whose default data reference is
 * an alias to the new file, and last an optional open path. Opening turns the spec into an alias
 * and tries the resource fork before the data fork.
 */
#include "media/files/movie_files.h"

#include "hvml/data_handlers.h"
#include "hvml/resources.h"
#include "media/files/aliases.h"
#include "media/files/open_files.h"
#include "media/records/movies.h"

namespace hvml::media {
namespace {

Error UnlessExisting(Error error) { return error == Error::kFileExists ? Error::kNone : error; }

// A file that is already absent counts as deleted, and kEndOfFile is taken to mean the same as
// kFileNotFound.
Error DeleteIfThere(const FileSpec& spec) {
  const Error error = DeleteMovieFileCore(&spec);
  return error == Error::kFileNotFound || error == Error::kEndOfFile ? Error::kNone : error;
}

Error CreateForks(const FileSpec& spec, FourCc creator, int16_t script, uint32_t flags) {
  const OpenMovieFileRecord* open = OpenMovieFileOf(spec);
  if (!open) TRY(UnlessExisting(CreateFileBySpec(&spec, creator, kMovieFileType, script)));

  // A file in the table exists, so its data fork is not created again, and a resource fork with
  // uses is left as it is.
  const bool resourcesInUse = open && (open->resources.reading.uses > 0 || open->resources.writing.uses > 0);
  if ((flags & kCreateWithoutResourceFork) || resourcesInUse) return Error::kNone;
  CreateResourceFileBySpec(&spec, creator, kMovieFileType, script);
  return UnlessExisting(LastResourceError());
}

}  // namespace

Error CreateMovieFile(const FileSpec* spec, FourCc creator, int16_t script, uint32_t flags, FileRefNum* file,
                      Movie* movie) {
  Deliver(movie, nullptr);
  if (!spec) return Error::kBadParameter;
  if (flags & kCreateDeletingExisting) TRY(DeleteIfThere(*spec));
  TRY(CreateForks(*spec, creator, script, flags));

  OwnedMovie made;
  if (movie && !(flags & kCreateWithoutMovie)) {
    made = TRY(MakeEmptyMovie(flags));
    const OwnedHandle alias = TRY(AliasOf(*spec));
    TRY(SetMovieDefaultDataRef(made.Get(), alias.Get(), kAliasDataReference));
  }
  if (file && !(flags & kCreateWithoutOpening)) TRY(OpenMovieFile(spec, file, kPermissionReadWrite));
  // The caller gets the movie only now, after the last step that can fail. Until then `made` owns
  // it and the caller sees null.
  Deliver(movie, made.Take());
  return Error::kNone;
}

Error OpenMovieFile(const FileSpec* spec, FileRefNum* file, int8_t permission) {
  if (!spec || !file) return Error::kBadParameter;
  *file = 0;
  const OwnedHandle alias = TRY(AliasOf(*spec));
  return OpenMovieFileByAlias(alias.Get(), file, permission);
}

Error OpenMovieFileByAlias(Handle alias, FileRefNum* file, int8_t permission) {
  const Error error = OpenMovieResourcePath(alias, permission, file, 0);
  // Only kEndOfFile leads on to the data fork. Other errors, such as a refused permission, go back
  // unchanged.
  return error == Error::kEndOfFile ? OpenMovieFileCore(alias, permission, file, 0) : error;
}

Error DeleteMovieFileCore(const FileSpec* spec) { return DeleteFileBySpec(spec); }

}  // namespace hvml::media
