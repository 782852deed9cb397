// The world in which a movie composes its tracks, and the world that each track is told to draw into.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

Error UpdateMovieOffscreen(Movie movie);
void DisposeMovieOffscreen(Movie movie, bool retarget);
void SetMovieDrawingWorld(Movie movie, ColorDrawingPort* world, DeviceHandle device);
Error SetMovieCompositionMode(Movie movie, int32_t mode);

/// The bounds of all that is composed.
Rect CompositionArea(const MovieRecord& movie);
/// Whether the movie has an offscreen world whose colours are not those of `device`.
bool OffscreenColorsDiffer(const MovieRecord& movie, DeviceHandle device);

struct DrawingTarget {
  ColorDrawingPort* world;
  DeviceHandle device;
};

/// Where the movie wants a track's picture, whether or not the track has a world of its own.
DrawingTarget MovieTargetFor(Track track);

Error RetargetMediaDrawing(Media media, Movie movie);
void RetargetAllMedia(Movie movie);
/// Retargets the track if a layout has moved it into the offscreen world or out of it.
void RetargetIfNeeded(Track track);

}  // namespace hvml::media
