// Reporting the progress of a long operation on a movie.
#pragma once

#include "hvml/movie_editing.h"
#include "media/records/records.h"

namespace hvml::media {

/// Keeps an operation open until the end of the scope, unless the movie has no progress routine or has one open
/// already. `measure()` answers the work to be done, and is called only if that is needed.
class [[nodiscard]] ProgressScope : Pinned {
 public:
  ProgressScope(Movie movie, MovieOperation operation, auto measure) {
    if ((*movie)->progress.routine && !Failed(hvml::BeginMovieEdit.KeepingError(movie, operation, measure()))) {
      movie_ = movie;
    }
  }
  ~ProgressScope() {
    if (movie_) hvml::EndMovieEdit.KeepingError(movie_);
  }

 private:
  Movie movie_ = nullptr;
};

}  // namespace hvml::media
