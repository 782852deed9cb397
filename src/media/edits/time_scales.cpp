// Changing the time scale of a movie or a media, and converting times between those of two.
#include "hvml/media_handlers.h"
#include "media/edits/track_edits.h"
#include "media/playback/settings.h"
#include "media/records/movies.h"
#include "media/time/rescale.h"
#include "support/fixed_point.h"

namespace hvml::media {
namespace {

Error RescaleTrack(Track track, TimeScale scale) {
  TrackRecord& record = **track;
  const TimeScale ownScale = record.header.timeScaleOverride;
  const TimeScale oldScale = ownScale != 0 ? ownScale : MovieOf(track).header.timeScale;
  if (oldScale == scale) return Error::kNone;

  record.edits.Rescale(oldScale, scale);
  record.header.duration = record.edits.Duration();
  CountTrackChange(track);
  return TellHandler(track, media_handler::SetMovieTimeScale, scale);
}

/// A track of an old movie has a time scale and an offset of its own, and sound tracks there hold no size or volume.
void ModerniseTrack(Track track, TimeScale oldMovieScale) {
  TrackHeader& header = (*track)->header;
  if (std::exchange(header.timeScaleOverride, 0) == 0) return;

  const TimeScale scale = MovieOf(track).header.timeScale;
  const TimeValue pending = RescaleTime(std::exchange(header.pendingOffset, 0), oldMovieScale, scale);
  SetTrackOffset(track, WrappingAdd(GetTrackOffset(track), pending));

  const Media media = (*track)->media;
  if (media && (*media)->mediaType == kSoundMediaType) {
    header.width = header.height = 0;
    SetTrackVolume(track, kFullVolume);
  }
}

void RescaleMovieTimes(MovieRecord& movie, TimeScale from, TimeScale to) {
  const auto rescale = [=](auto&... times) { ((times = RescaleTime(times, from, to)), ...); };
  MovieHeader& header = movie.header;
  rescale(header.selectionTime, header.selectionDuration, header.previewTime, header.previewDuration);
  rescale(header.currentTime, header.posterTime);
  if (movie.HasActiveSegment()) rescale(movie.activeSegmentStart, movie.activeSegmentEnd);
}

}  // namespace

Error SetMovieTimeScale(Movie movie, TimeScale scale) {
  if (scale == (*movie)->header.timeScale) return Error::kNone;
  if (scale <= 0) return Error::kBadParameter;
  return AdoptMovieTimeScale(movie, scale);
}

Error AdoptMovieTimeScale(Movie movie, TimeScale scale) {
  MovieRecord& record = **movie;
  const TimeScale oldScale = record.header.timeScale;
  const Error outcome = VisitTracks(movie, [=](Track track) { return RescaleTrack(track, scale); });
  RescaleMovieTimes(record, oldScale, scale);
  record.header.timeScale = scale;
  if (!Failed(outcome)) {
    for (const Track track : record.tracks) ModerniseTrack(track, oldScale);
  }
  RecomputeMovieDuration(movie);
  CountMovieChange(movie);
  return outcome;
}

Error SetMediaTimeScale(Media media, TimeScale scale) {
  if (scale <= 0) return Error::kBadParameter;
  const TimeScale oldScale = std::exchange((*media)->header.timeScale, scale);
  if (scale == oldScale) return Error::kNone;
  TellHandler(media, media_handler::SetMediaTimeScale, scale);
  CountMediaChange(media);

  const Track track = (*media)->track;
  const TimeValue duration = (*track)->header.duration;
  const Error outcome = ScaleTrackEdits(track, 0, duration, duration, math::DivideFixed(oldScale, scale), false);
  NoteTrackEdited(track, 0, (*track)->header.duration);
  return outcome;
}

TimeValue ConvertBetweenMovieScales(Movie from, Movie to, TimeValue value) {
  if (Failed(Require(from)) || Failed(Require(to))) return 0;
  return RescaleTime(value, (*from)->header.timeScale, (*to)->header.timeScale);
}

TimeValue ConvertBetweenTrackMovieScales(Track from, Track to, TimeValue value) {
  if (Failed(Require(from)) || Failed(Require(to))) return 0;
  return ConvertBetweenMovieScales((*from)->movie, (*to)->movie, value);
}

TimeValue ConvertBetweenMediaScales(Media from, Media to, TimeValue value) {
  if (Failed(Require(from)) || Failed(Require(to))) return 0;
  return RescaleTime(value, (*from)->header.timeScale, (*to)->header.timeScale);
}

}  // namespace hvml::media
