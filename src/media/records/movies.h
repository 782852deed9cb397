// Making and disposing of movies, and finding their tracks. Like every routine that is served with Checked, these
// take no null movie, track or media, and leave it to their caller to record an Error that they answer.
#pragma once

#include "media/errors.h"
#include "media/records/records.h"

namespace hvml::media {

/// An empty movie, or the one that `stream` holds; its media are not yet prepared.
Result<Movie> MakeMovie(AtomReadStream* stream, TimeScale scale);
Movie NewMovieObject(AtomReadStream* stream, Word unused, TimeScale scale);
Movie NewEmptyMovie(uint32_t flags);
void DisposeMovie(Movie movie);
using OwnedMovie = Owned<Movie, DisposeMovie>;
/// NewEmptyMovie, leaving its failure to the caller.
Result<OwnedMovie> MakeEmptyMovie(uint32_t flags);
bool IsValidMovie(Movie movie);

Track GetMovieIndexedTrack(Movie movie, int32_t index);
Track GetMovieIndexedTrackOfType(Movie movie, int32_t index, FourCc type, uint32_t flags);
Track GetMovieTrackByID(Movie movie, int32_t trackId);
Track FindTrackByID(Movie movie, int32_t trackId);

/// Visits every track, whatever `visit` answers, and answers its first error. Tracks may come and go meanwhile.
Error VisitTracks(Movie movie, auto visit) {
  Error first = Error::kNone;
  for (size_t i = 0; i < (*movie)->tracks.size(); ++i) {
    const Error error = visit((*movie)->tracks[i]);
    if (!Failed(first)) first = error;
  }
  return first;
}

/// The same for the media of those tracks that have one.
Error VisitMedia(Movie movie, auto visit) {
  return VisitTracks(movie, [&](Track track) { return (*track)->media ? visit((*track)->media) : Error::kNone; });
}

void ClearMovieChanged(Movie movie);
void RefreshChangedTrackList(Movie movie);
/// Frees the buffers that copying samples left in the movie and its media.
void ReleaseEditCaches(Movie movie);

}  // namespace hvml::media
