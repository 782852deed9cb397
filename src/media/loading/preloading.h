// Loading media data into memory, as hvml/movie_loading.h describes it.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

Error LoadMovieIntoMemory(Movie movie, TimeValue start, TimeValue duration, uint32_t flags);
Error LoadTrackIntoMemoryWithUndo(Track track, TimeValue start, TimeValue duration, uint32_t flags);
Error LoadMediaRangeWithProgress(Media media, TimeValue start, TimeValue duration, uint32_t flags);

Error LoadTrackIntoMemory(Track track, TimeValue start, TimeValue duration, uint32_t flags);
Error LoadMediaIntoMemory(Media media, TimeValue start, TimeValue duration, uint32_t flags);
Error EndMediaPreload(Media media);
/// The same for a track, which need not have a media.
Error EndTrackPreload(Track track);

/// Records its failure.
int32_t GetMediaDataSize(Media media, TimeValue start, TimeValue duration);

/// Gives the tracks of a movie that has just been opened their play hints, and loads those that ask for it.
void UseLoadSettings(Movie movie);

}  // namespace hvml::media
