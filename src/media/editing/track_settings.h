// Comparing the settings of tracks, and making one track like another.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

bool TracksHaveSameSettings(Track a, Track b);
Error CopyTrackSettings(Track source, Track destination);
Error AddTrackLike(Track source, Movie movie, Handle dataRef, FourCc dataRefType, Track* track);

}  // namespace hvml::media
