// Aliases of movie files, and the data reference that stands for a movie's own file.
#pragma once

#include "core/handles.h"
#include "hvml/movie_files.h"
#include "support/result.h"

namespace hvml::media {

/// These two make minimal aliases.
Result<OwnedHandle> AliasOf(const FileSpec& spec);
Result<OwnedHandle> AliasOfOpenFile(FileRefNum file);

Error NewFileAlias(FileRefNum file, Handle* alias);
Error NewAliasForFileSpec(const FileSpec* spec, Handle* alias, bool minimal);
Error ResolveAliasToFileSpec(Handle alias, const FileSpec* base, uint32_t flags, FileSpec* file, Flag* changed);
Error ResolveAliasRelative(Handle alias, Handle base, uint32_t flags, FileSpec* file, Flag* changed, Track track,
                           int32_t referenceIndex);

Error SetMovieDefaultDataRef(Movie movie, Handle reference, FourCc type);
Error GetMovieDefaultDataRef(Movie movie, Handle* reference, FourCc* type);

}  // namespace hvml::media
