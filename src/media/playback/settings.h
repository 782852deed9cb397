// Settings of movies, tracks and media that more than a field depends on, as hvml/movie_playback.h describes them.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// The volume at which the track sounds in its movie.
int16_t ScaledVolumeOf(Track track);
void SetMovieVolume(Movie movie, int16_t volume);
void SetTrackVolume(Track track, int16_t volume);
Error GetTrackSoundLocalization(Track track, Handle* localization);
Error SetTrackSoundLocalization(Track track, Handle localization);

void SetMediaFlags(Media media, uint32_t hints, uint32_t mask);
void SetMovieMediaFlags(Movie movie, uint32_t hints, uint32_t mask);

Error SetMovieSelection(Movie movie, TimeValue start, TimeValue duration);
Error CopyMovieSettings(Movie source, Movie destination);
int32_t MovieRangeDataSize(Movie movie, TimeValue start, TimeValue duration);

}  // namespace hvml::media
