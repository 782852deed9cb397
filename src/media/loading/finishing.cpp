/*
 * Turns a stored movie into one that can play, in two calls. The first builds the record from a
 * stream, resolves its data references and settles track IDs and time scales. The second takes a
 * pointer to that movie, prepares its media, then rebuilds what depends on them: drawing order,
 * alternates, preloads and clock. It takes the pointer so that a failure can dispose of the movie
 * and clear the caller's variable.
 */
#include "media/loading/finishing.h"

#include <algorithm>

#include "hvml/text_fitting.h"
#include "media/edits/track_edits.h"
#include "media/files/aliases.h"
#include "media/layout/alternates.h"
#include "media/layout/drawing_order.h"
#include "media/loading/preloading.h"
#include "media/loading/preparing.h"
#include "media/loading/resolving.h"
#include "media/playback/control.h"
#include "media/records/movies.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

constexpr int16_t kFontScript = 0;
constexpr int16_t kLanguageOfScript = 28;

void NumberNamelessTracks(MovieRecord& movie) {
  int32_t& nextId = movie.header.nextTrackID;
  for (const Track track : movie.tracks) {
    // The counter lives in the movie header, so a number handed out stays used. With nextTrackID
    // at 5, two tracks with ID 0 become 5 and 6, and the header ends at 7.
    if (int32_t& id = (*track)->header.trackID; id == 0) id = std::exchange(nextId, WrappingAdd(nextId, 1));
  }
}

/// In old movies each track has a time scale of its own.
bool TimeScalesDisagree(const MovieRecord& movie) {
  return std::ranges::any_of(movie.tracks, [&](Track track) {
    const TimeScale own = (*track)->header.timeScaleOverride;
    // An override of 0 means that the track follows the movie. In a movie with scale 600,
    // overrides of 0 and 600 agree, while 1000 does not.
    return own != 0 && own != movie.header.timeScale;
  });
}

/// The reason why the movie is of no use, if there is one.
Error Verdict(const MovieRecord& movie, uint16_t flags, const ResolutionOutcome& outcome) {
  // Tested first, so a cancelled search wins even if other references were found.
  if (outcome.cancelled && movie.locateCancelled) return Error::kCancelled;
  // A movie without tracks has nothing to find, and with the flag nothing was looked for, so
  // neither counts as lost data.
  const bool usable = outcome.foundAny || movie.tracks.empty() || (flags & kNewMovieDontResolveDataRefs);
  return usable ? Error::kNone : Error::kUnresolvedDataReference;
}

}  // namespace

Error NewMovieFromStoredData(AtomReadStream* stream, Movie* movie, uint16_t flags, Flag* changed, Handle movieFile,
                             FourCc movieFileType) {
  // Set before the arguments are checked, so that the early returns leave it false as well.
  Deliver(changed, false);
  if (!movie) return Error::kBadParameter;
  *movie = nullptr;
  if (!stream) return Error::kInvalidMovieData;

  OwnedMovie made(TRY(MakeMovie(stream, kDefaultMovieTimeScale)));
  MovieRecord& record = **made.Get();
  record.autoAlternatesOff = flags & kNewMovieDontChooseAlternates;
  record.keepsComponentFlag = flags & kNewMovieComponentFlag;
  record.needsRedraw = true;
  if (movieFile) TRY(SetMovieDefaultDataRef(made.Get(), movieFile, movieFileType));

  ResolutionOutcome outcome;
  // Runs on each way out from here, success included, so a lost reference is recorded even when
  // the movie is handed over.
  const ScopeExit report([&] { SetMediaError(outcome.firstFailure); });
  if (const Error error = ResolveDataReferences(made.Get(), flags, outcome); Failed(error)) {
    *movie = made.Take();
    return error;
  }
  TRY(Verdict(record, flags, outcome));

  NumberNamelessTracks(record);
  if (TimeScalesDisagree(record)) AdoptMovieTimeScale(made.Get(), kDefaultMovieTimeScale);
  Deliver(changed, outcome.changedAny);
  *movie = made.Take();
  return Error::kNone;
}

Error FinishMovieLoad(Movie* movie, uint16_t flags) {
  if (!movie || !*movie) return Error::kInvalidMovie;
  const Movie loaded = *movie;
  if (const Error error = VisitMedia(loaded, PrepareMediaForMovie); Failed(error)) {
    // The exchange clears the caller's variable before the movie is disposed of, so no stale movie
    // stays behind.
    DisposeMovie(std::exchange(*movie, nullptr));
    return error;
  }

  RebuildMovieDrawingOrder(loaded);
  CountAlternateGroups(loaded);
  (*loaded)->language = static_cast<int16_t>(GetScriptValue(kFontScript, kLanguageOfScript));
  ReconsiderAlternates(loaded);
  if (flags & kNewMovieActive) SetMovieActive(loaded, true);
  // Follows the setup steps, so that changes they make to the movie do not count as edits.
  ClearMovieChanged(loaded);

  // Answers nothing: a preload that fails does not fail the load.
  UseLoadSettings(loaded);
  ChooseMovieMasterClock(loaded);
  return Error::kNone;
}

}  // namespace hvml::media
