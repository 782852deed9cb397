// The headers of a movie, a track and a media: field for field as they are stored, but in host order.
#pragma once

#include "hvml/tracks.h"

namespace hvml::media {

/// The body of 'mvhd'. Its dates, like those of the other two, are local seconds since 1904.
struct MovieHeader {
  uint32_t versionAndFlags = 0;
  uint32_t creationTime = 0;
  uint32_t modificationTime = 0;
  TimeScale timeScale = kDefaultMovieTimeScale;
  TimeValue duration = 0;
  Fixed preferredRate = kFixedOne;
  int16_t preferredVolume = kFullVolume;
  uint8_t reserved[10] = {};
  TransformMatrix3x3 matrix = kIdentityMatrix;
  TimeValue previewTime = 0;
  TimeValue previewDuration = 0;
  TimeValue posterTime = 0;
  TimeValue selectionTime = 0;
  TimeValue selectionDuration = 0;
  TimeValue currentTime = 0;  ///< Where the time base starts; not kept up while the movie plays.
  int32_t nextTrackID = 1;
};
static_assert(sizeof(MovieHeader) == 100);

/// The body of 'tkhd'.
struct TrackHeader {
  uint32_t versionAndFlags = kTrackEnabled | kTrackUsageMask;
  uint32_t creationTime = 0;
  uint32_t modificationTime = 0;
  int32_t trackID = 0;
  TimeScale timeScaleOverride = 0;  ///< In old movies, the scale of the edits in place of the movie's.
  TimeValue duration = 0;
  TimeValue pendingOffset = 0;  ///< In old movies, an offset that is not yet part of the edits.
  uint32_t reserved = 0;
  int16_t layer = 0;           ///< Lower layers are in front.
  int16_t alternateGroup = 0;  ///< 0 for none.
  int16_t volume = 0;
  uint16_t reserved2 = 0;
  TransformMatrix3x3 matrix = kIdentityMatrix;
  Fixed width = 0;
  Fixed height = 0;
};
static_assert(sizeof(TrackHeader) == 84);

/// The body of 'load'.
struct TrackLoadSettings {
  TimeValue preloadStart = 0;  ///< kNoTime for the whole track.
  TimeValue preloadDuration = 0;
  uint32_t preloadFlags = 0;
  uint32_t defaultHints = 0;
};

/// The body of 'mdhd'.
struct MediaHeader {
  uint32_t versionAndFlags = 0;
  uint32_t creationTime = 0;
  uint32_t modificationTime = 0;
  TimeScale timeScale = 0;
  TimeValue duration = 0;
  int16_t language = 0;
  int16_t quality = 0;
};
static_assert(sizeof(MediaHeader) == 24);

}  // namespace hvml::media
