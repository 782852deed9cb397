// Reporting the progress of a long operation on a movie.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

void SetMovieProgressRoutine(Movie movie, MovieProgressRoutine* routine, Word refCon);
Error BeginMovieEdit(Movie movie, uint16_t operation, int32_t total);
Error AdvanceMovieProgress(Movie movie, int32_t amount);
void EndMovieEdit(Movie movie);

/// Keeps an operation open until the end of the scope, unless the movie has no progress routine or has one open
/// already. `measure()` answers the work to be done, and is called only if that is needed.
class [[nodiscard]] ProgressScope : Pinned {
 public:
  ProgressScope(Movie movie, uint16_t operation, auto measure) {
    const EditProgress& progress = (*movie)->progress;
    if (progress.routine && !progress.open && !Failed(BeginMovieEdit(movie, operation, measure()))) movie_ = movie;
  }
  ~ProgressScope() {
    if (movie_) EndMovieEdit(movie_);
  }

 private:
  Movie movie_ = nullptr;
};

}  // namespace hvml::media
