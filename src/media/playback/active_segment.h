// The part of a movie that plays, as hvml/movie_playback.h describes it.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

struct Segment {
  TimeValue start = kNoTime;
  TimeValue duration = kNoTime;

  friend constexpr bool operator==(Segment, Segment) = default;
};

/// As the active segment: none.
inline constexpr Segment kWholeMovie = {};

Segment ActiveSegmentOf(Movie movie);
void SetActiveSegment(Movie movie, Segment segment);
void GetMediaPlaybackRange(Media media, TimeValue* start, TimeValue* duration);

}  // namespace hvml::media
