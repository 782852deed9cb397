/*
 * Gives movies time to run due callbacks and to draw. A call for one movie serves just that one; a
 * call without a movie walks the table of movies under a time budget and keeps its position in the
 * process record, so that later calls reach the movies a short budget left out. Callbacks run
 * before a movie is touched and may dispose of it, which is why its liveness is tested after them.
 */
#include "media/playback/task.h"

#include "hvml/host_services.h"
#include "hvml/media_handlers.h"
#include "media/errors.h"
#include "media/layer/globals.h"
#include "media/layer/utilities.h"
#include "media/playback/redraw.h"
#include "media/time/callbacks.h"
#include "support/time_units.h"

namespace hvml::media {
namespace {

class Budget {
 public:
  /// 0 sets no limit.
  explicit Budget(int32_t milliseconds) {
    // Widened before the multiplication, so long budgets do not overflow. A negative budget gives
    // a deadline already past, and IsSpent is then true at once.
    if (milliseconds != 0) deadline_ = Now() + int64_t{milliseconds} * kMicrosecondsPerMillisecond;
  }

  bool IsSpent() const { return deadline_ && Now() >= *deadline_; }

 private:
  static int64_t Now() { return MicrosecondsNow(nullptr); }

  std::optional<int64_t> deadline_;
};

void RunNormalCallbacks() { RunDueTimeCallbacks(CurrentProcessRecord(), CallbackRun::kNormal); }

/// Goes on from where the last call stopped, and never past the end of the table: the next call starts over.
void ServeActiveMovies(Budget budget) {
  const Buffer<Movie>& movies = gMediaLayer.movies;
  const MediaProcessRecord* process = CurrentProcessRecord();
  // A saved position at or past the end, left by a full pass or by a table that has since shrunk,
  // starts again at 0.
  size_t position = process && process->movieTaskPosition < movies.size() ? process->movieTaskPosition : 0;

  while (position < movies.size()) {
    // The position moves on before the movie is served, and the loop reads the table's size afresh
    // each round, because serving a movie may change the table.
    const Movie movie = movies[position++];
    if (!(*movie)->active) continue;
    MovieRedraw(movie, 0, nullptr);
    // Tested after serving, so even a tiny budget lets one active movie through per call.
    if (budget.IsSpent()) break;
  }
  // Looked up again, since the routines run above may have ended the process record fetched at the
  // start.
  if (MediaProcessRecord* stillThere = CurrentProcessRecord()) stillThere->movieTaskPosition = position;
}

}  // namespace

void MovieServiceTask(Movie movie, int32_t budgetMilliseconds) {
  RunNormalCallbacks();
  if (!movie) return ServeActiveMovies(Budget(budgetMilliseconds));
  if (IsLive(movie) && (*movie)->active) MovieRedraw(movie, 0, nullptr);
}

void MovieRedraw(Movie movie, uint32_t flags, uint32_t* answers) {
  RunNormalCallbacks();
  const bool drew = IsLive(movie) && (*movie)->active && ServeMovie(movie, flags);
  Deliver(answers, drew ? uint32_t{kServiceDrew} : 0);
}

Error IsMovieDrawPending(Movie movie, Track track, Word, Flag* pending) {
  Deliver(pending, false);
  // With a track given, only its membership is checked and the answer stays false; a null movie is
  // accepted here.
  if (track) return Report(!movie || movie == (*track)->movie ? Error::kNone : Error::kTrackNotInMovie);
  TRY(Require(movie));
  Deliver(pending, WouldDraw(movie));
  return Error::kNone;
}

// The table is searched by handle first, so the record of a movie that is no longer in it is never
// read.
bool IsLive(Movie movie) { return OrdinalOf(movie, gMediaLayer.movies) != 0 && !(*movie)->disposing; }

}  // namespace hvml::media
