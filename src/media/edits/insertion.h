// Putting one edit into a track.
#pragma once

#include "media/edits/track_edits.h"

namespace hvml::media {

/// Leaves the list uncompacted. A time past the end is reached by an empty edit.
Error InsertTrackEdit(Track track, TimeValue time, TimeValue duration, TimeValue mediaTime, Fixed rate);

Error InsertEmptyTrackSegment(Track track, TimeValue time, TimeValue duration);
Error InsertMediaIntoTrack(Track track, TimeValue time, TimeValue mediaTime, TimeValue mediaDuration, Fixed rate);

}  // namespace hvml::media
