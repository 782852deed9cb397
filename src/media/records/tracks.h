// Making and disposing of tracks, and their properties.
#pragma once

#include "media/errors.h"
#include "media/records/records.h"

namespace hvml::media {

/// Records its failure and answers null.
Track NewMovieTrack(Movie movie);
Track NewMovieTrackSized(Movie movie, Fixed width, Fixed height, int16_t volume);
void DeleteMovieTrack(Track track);
void DisposeTrack(Track track);
bool IsValidTrack(Track track);
int32_t TrackIndexInMovie(Track track);

void SetTrackFlags(Track track, uint32_t value, uint32_t mask);
Error SetTrackEnabled(Track track, bool enabled);
void SetTrackClipRegion(Track track, RegionHandle clip);
PixelMapHandle GetTrackMatte(Track track);
void SetTrackMatte(Track track, PixelMapHandle matte);

/// False for a track without a handler, or whose handler does not answer.
bool HasCharacteristic(Track track, FourCc characteristic);

}  // namespace hvml::media
