// A track's edit list together with what depends on it: the durations of track and movie, and the media handler.
// Indexes count from 1 here, as they do for hosts; the list itself (edit_list.h) counts from 0.
#pragma once

#include "media/errors.h"
#include "media/records/records.h"

namespace hvml::media {

/// A track without media has one that is empty and in the movie's scale.
TimeLines TimeLinesOf(Track track);

TimeValue MovieDurationToMediaDuration(Track track, TimeValue duration, Fixed rate);
TimeValue MediaDurationToMovieDuration(Media media, TimeValue duration, Fixed rate);

/// The edit that holds `time`; none outside the track.
std::optional<EditPlace> FindTrackEdit(Track track, TimeValue time);
int32_t TrackTimeToEditIndex(Track track, TimeValue time);
/// Records a null track.
TimeValue TrackTimeToMediaTime(TimeValue time, Track track);
Error GetTrackEditInfo(Track track, int32_t index, TimeValue* start, TimeValue* duration, TimeValue* mediaTime,
                       TimeValue* mediaDuration, Fixed* rate);
Error TrackTimeOfShadowSync(Track track, int32_t shadow, TimeValue time, Fixed direction, TimeValue* found);

TimeValue GetTrackOffset(Track track);
void SetTrackOffset(Track track, TimeValue offset);

void CompactTrackEdits(Track track);
Error ScaleTrackEdits(Track track, TimeValue start, TimeValue end, TimeValue newDuration, Fixed factor, bool stretch);
Error ScaleTrackSegment(Track track, TimeValue start, TimeValue oldDuration, TimeValue newDuration);

/// To be called after every change of a track's edits, once its duration is up to date.
void NoteTrackEdited(Track track, TimeValue time, TimeValue duration);
/// Between these two the handler hears nothing; if the track was edited, it then hears of the whole track once.
void HoldTrackEditNotifications(Track track);
void ReleaseTrackEditNotifications(Track track);

void RecomputeMovieDuration(Movie movie);

// Time scales.

Error SetMovieTimeScale(Movie movie, TimeScale scale);
/// Makes `scale` the movie's and brings every track's edits into it, also when it is the movie's scale already:
/// the edits of a track of an old movie are in a scale of the track's own.
Error AdoptMovieTimeScale(Movie movie, TimeScale scale);
Error SetMediaTimeScale(Media media, TimeScale scale);

/// These record a null argument.
TimeValue ConvertBetweenMovieScales(Movie from, Movie to, TimeValue value);
TimeValue ConvertBetweenTrackMovieScales(Track from, Track to, TimeValue value);
TimeValue ConvertBetweenMediaScales(Media from, Media to, TimeValue value);

}  // namespace hvml::media
