// Copying the edits and samples of several tracks in the order in which they will be played.
#pragma once

#include "hvml/movie_editing.h"
#include "media/records/records.h"

namespace hvml::media {

struct TrackCopy {
  Track source;
  Track destination;
  SampleRangeContext context;
};

enum class CopyMode {
  kData,
  kRehearsal,  ///< Makes tables of about the same size without touching the data.
};

Error CopyTrackByTrack(std::span<TrackCopy> tracks, CopyMode mode);
/// Takes `step` of movie time from each track in turn. All tracks are of `movie`.
Error CopyInterleaved(Movie movie, std::span<TrackCopy> tracks, int64_t step, CopyMode mode);

}  // namespace hvml::media
