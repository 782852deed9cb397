// Working out what each track shows in display space, and which of them must be composed.
#pragma once

#include "media/records/records.h"
#include "support/result.h"

namespace hvml::media {

/// The track in its own space.
Result<OwnedRegion> ShapeOfTrack(Track track, TimeValue time, TrackShapes shapes);
/// Brings the track's combined and display matrices up to date.
void RefreshTrackMatrices(Track track);

/// These three record their failures.
RegionHandle TrackRegionAtTime(Track track, TimeValue time, Rect* bounds, TrackShapes shapes);
RegionHandle ComputeMovieRegions(Movie movie, uint16_t usage, TimeValue time, TimeValue duration, bool store,
                                 TrackShapes shapes);
RegionHandle ComputeSegmentRegion(Movie movie, uint16_t usage, TimeValue time, TimeValue duration, bool store,
                                  TrackShapes shapes);

/// A new region for a caller, or null after recording why there is none.
RegionHandle HandOver(Result<OwnedRegion> region);

}  // namespace hvml::media
