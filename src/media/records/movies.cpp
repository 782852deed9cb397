/*
 * Makes, finds and disposes of movies. A movie under construction is held by an owner that calls
 * Destroy, so a step that fails is undone by the same path as an ordinary disposal. Destroy marks
 * the movie as disposing and then takes its parts down in an order that lets each find what it
 * still needs. The other calls look tracks up in the movie's table or walk it to reset counts,
 * caches and pending changes.
 */
#include "media/records/movies.h"

#include "hvml/media_handlers.h"
#include "hvml/movie_files.h"
#include "hvml/movie_loading.h"
#include "hvml/resources.h"
#include "media/layer/globals.h"
#include "media/layout/destination.h"
#include "media/playback/control.h"
#include "media/records/record_handles.h"
#include "media/records/tracks.h"
#include "media/time/time_bases.h"

namespace hvml::media {
namespace {

/// What hosts may count on of a movie's block.
constexpr size_t kLeastMovieBytes = 404;
// Stops the build if the record shrinks below this size. IsValidMovie measures handles against the
// same constant and not against the full record.
static_assert(sizeof(MovieRecord) >= kLeastMovieBytes);

/// A host that never registers with the media layer carries this one-byte resource instead.
bool HostAsksToBeRegistered() { return BytesOf(ResourceByTypeAndIdInCurrentFile("CN94"_cc, 0)).size() == 1; }

void FitTimeBaseToMovie(MovieRecord& movie) {
  const TimeRecord start = {0, movie.header.timeScale, movie.timeBase};
  const TimeRecord stop = {movie.header.duration, movie.header.timeScale, movie.timeBase};
  SetTimeBaseStartTime(movie.timeBase, &start);
  SetTimeBaseStopTime(movie.timeBase, &stop);
  SetTimeBaseValue(movie.timeBase, movie.header.currentTime, movie.header.timeScale);
}

/// Each track stays in the table while it goes, since its handler may still look for it there.
void DisposeTracks(MovieRecord& movie) {
  while (!movie.tracks.empty()) {
    // Works from the end, so the tracks that remain keep their positions. The use count is set to
    // 1 so that DisposeTrack drops the last use, however many there were.
    const Track track = movie.tracks.back();
    (*track)->useCount = 1;
    DisposeTrack(track);
    movie.tracks.Truncate(movie.tracks.size() - 1);
  }
}

void Destroy(Movie movie) {
  MovieRecord& record = **movie;
  // Raised before anything goes: from here IsLive is false, RefreshChangedTrackList does nothing
  // and a nested DisposeMovie returns at once.
  record.disposing = true;
  DisposeTracks(record);
  DetachMovieTimeCallbacks(movie);
  if (record.loading.entries || record.loading.trackIndexes) {
    hvml::DisposeMovieDataRefTables.KeepingError(record.loading.trackIndexes, record.loading.entries);
  }
  // Must come after the tracks, because disposing of their media still reads the movie's time base
  // to settle its clock.
  DestroyTimeBase(record.timeBase);
  UnregisterMovieGlobally(movie);
  DisposeRecord(movie);
}

bool IsOfKind(Track track, FourCc type, uint32_t flags) {
  const TrackRecord& record = **track;
  // The track must share at least one usage bit with the movie, whatever kind is asked for.
  if (!record.media || !(record.header.versionAndFlags & MovieOf(track).usage)) return false;
  if ((flags & kFindEnabledOnly) && !record.IsEnabled()) return false;
  if (flags & kFindByMediaType) return (*record.media)->handlerHeader.subtype == type;
  // With neither kind of search in the flags nothing matches, so kFindEnabledOnly by itself finds
  // no track.
  return (flags & kFindByCharacteristic) && HasCharacteristic(track, type);
}

}  // namespace

Result<Movie> MakeMovie(AtomReadStream* stream, TimeScale scale) {
  Owned<Movie, Destroy> movie(NewRecord<MovieRecord>());
  if (!movie) return Error::kOutOfMemory;

  MovieRecord& record = **movie.Get();
  record.header.timeScale = scale;
  record.timeBase = MakeTimeBase();
  if (!record.timeBase) return Error::kOutOfMemory;

  SetMovieDestination(movie.Get(), nullptr, nullptr);
  TRY(AddToMovieTable(movie.Get()));
  if (stream) TRY(hvml::ReadMovieFromAtoms.KeepingError(stream, movie.Get()));
  // Has to wait until here, since reading the atoms may replace the scale, duration and current
  // time from which the time base is set.
  FitTimeBaseToMovie(record);
  return movie.Take();
}

Movie NewMovieObject(AtomReadStream* stream, Word, TimeScale scale) {
  const Result<Movie> movie = MakeMovie(stream, scale);
  SetMediaError(movie.error());
  return movie ? *movie : nullptr;
}

Result<OwnedMovie> MakeEmptyMovie(uint32_t flags) {
  if (!CurrentProcessRecord() && HostAsksToBeRegistered()) RegisterClientProcess();
  const Movie movie = TRY(MakeMovie(nullptr, kDefaultMovieTimeScale));
  if (flags & kNewMovieActive) SetMovieActive(movie, true);
  (*movie)->keepsComponentFlag = flags & kNewMovieComponentFlag;
  return OwnedMovie(movie);
}

Movie NewEmptyMovie(uint32_t flags) {
  Result<OwnedMovie> movie = MakeEmptyMovie(flags);
  SetMediaError(movie.error());
  return movie ? movie->Take() : nullptr;
}

void DisposeMovie(Movie movie) {
  MediaProcessRecord* process = CurrentProcessRecord();
  // The second test stops a handler that disposes of the movie again while it is being taken down.
  if (!process || (*movie)->disposing) return;
  // A handler that unregisters as it closes must not tear the process down under the movie.
  ++process->useCount;
  Destroy(movie);
  --process->useCount;
}

bool IsValidMovie(Movie movie) { return IsTaggedHandle(movie, kMovieTag, kLeastMovieBytes); }

Track GetMovieIndexedTrack(Movie movie, int32_t index) {
  const Buffer<Track>& tracks = (*movie)->tracks;
  // Indexes start at 1: with three tracks, 1 to 3 are good, while 0 and 4 record an error. The
  // comparison is by value, although one side is signed and the other is not.
  if (index >= 1 && std::cmp_less_equal(index, tracks.size())) return tracks[index - 1];
  SetMediaError(Error::kBadTrackIndex);
  return nullptr;
}

Track GetMovieIndexedTrackOfType(Movie movie, int32_t index, FourCc type, uint32_t flags) {
  const bool asksBothWays = (flags & kFindByMediaType) && (flags & kFindByCharacteristic);
  if (index == 0 || type == 0 || flags == 0 || asksBothWays) {
    SetMediaError(Error::kBadParameter);
    return nullptr;
  }
  int32_t found = 0;
  for (const Track track : (*movie)->tracks) {
    // The index counts matching tracks only: if the first and third of three tracks match, index 2
    // answers the third. Running out of matches answers null without recording an error.
    if (IsOfKind(track, type, flags) && ++found == index) return track;
  }
  return nullptr;
}

// Differs from FindTrackByID in recording an error when no track has the ID.
Track GetMovieTrackByID(Movie movie, int32_t trackId) {
  const Track track = FindTrackByID(movie, trackId);
  if (!track) SetMediaError(Error::kNoSuchTrackId);
  return track;
}

Track FindTrackByID(Movie movie, int32_t trackId) {
  for (const Track track : (*movie)->tracks) {
    if ((*track)->header.trackID == trackId) return track;
  }
  return nullptr;
}

void ClearMovieChanged(Movie movie) {
  (*movie)->changeCount = 0;
  // Tracks and their media keep counts of their own, which must be cleared along with the movie's.
  for (const Track track : (*movie)->tracks) {
    (*track)->changeCount = 0;
    if (const Media media = (*track)->media) (*media)->changeCount = 0;
  }
}

void RefreshChangedTrackList(Movie movie) {
  // The flag is cleared before the visit, so a change that a handler makes during it asks for
  // another refresh and is not lost.
  if ((*movie)->disposing || !std::exchange((*movie)->trackListChanged, false)) return;
  VisitTracks(movie, [](Track track) { return TellHandler(track, media_handler::TrackReferencesChanged); });
}

void ReleaseEditCaches(Movie movie) {
  (*movie)->editScratchCache.Reset();
  (*movie)->editDescriptionCache.Reset();
  for (const Track track : (*movie)->tracks) {
    if (const Media media = (*track)->media) (*media)->insertionMap.Reset();
  }
}

}  // namespace hvml::media
