// Finding the data of a movie that has just been read.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

struct ResolutionOutcome {
  bool foundAny = false;
  bool changedAny = false;
  Error firstFailure = Error::kNone;  ///< kUnresolvedDataReference or kCancelled.
  bool cancelled = false;
};

/// Points references to the movie's own file at its default data reference, and looks for the others as the
/// NewMovieFlags allow. One that is not found is marked so, which is no error of this routine; memory that runs out
/// part-way is.
Error ResolveDataReferences(Movie movie, uint16_t flags, ResolutionOutcome& outcome);

}  // namespace hvml::media
