// Searching a track, edit by edit, for its next interesting time.
#pragma once

#include "hvml/movie_playback.h"
#include "media/records/records.h"
#include "support/result.h"

namespace hvml::media {

/// What is looked for, and in which direction.
struct TimeQuery {
  uint16_t flags;  ///< InterestingTimeFlags.
  Fixed rate;

  bool Forwards() const { return rate >= 0; }
  /// One unit of time onwards.
  int Step() const { return Forwards() ? 1 : -1; }
  bool Has(uint16_t anyOf) const { return flags & anyOf; }

  TimeQuery CountingStart() const { return {static_cast<uint16_t>(flags | kNextMayBeStart), rate}; }
  TimeQuery BeyondStart() const { return {static_cast<uint16_t>(flags & ~kNextMayBeStart), rate}; }
};

inline constexpr uint16_t kAnySampleKind = kNextSample | kNextSyncSample | kNextStep;

/// kNoTime when there is none; but a search forwards that passes the last edit finds the end of the track. The active
/// segment plays no part. A media edit is a change from the description at the track time `reference`.
Result<TimeValue> SearchTrack(Track track, TimeQuery query, TimeValue time, TimeValue reference);
/// The same in a media's own time.
Result<TimeValue> SearchMedia(Media media, TimeQuery query, TimeValue time, TimeValue reference);

/// kNoTime where the track plays nothing, whatever the active segment.
TimeValue MediaTimeOf(Track track, TimeValue time);
/// The number of the sample at a media time; 0 for none.
int32_t SampleAt(Track track, TimeValue mediaTime);

}  // namespace hvml::media
