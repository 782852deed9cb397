// Finding the files that a movie's aliases no longer reach, if need be with the user's help.
#pragma once

#include "hvml/files.h"
#include "hvml/movies.h"

namespace hvml::media {

/// What the media layer knows of the file that the user is looking for.
struct LostFileSearch {
  Track track;
  int32_t referenceIndex;
  uint32_t creationDate;  ///< 0 when the alias does not know it.
};

Error LocateMovieDataRef(Handle alias, Handle base, uint32_t flags, Flag* changed, Track track, int32_t referenceIndex);

}  // namespace hvml::media
