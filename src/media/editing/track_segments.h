// Deleting, copying and measuring ranges of tracks, as hvml/movie_editing.h describes it.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

Error DeleteTrackSegment(Track track, TimeValue time, TimeValue duration);

Error InsertSegmentOfTrack(Track source, Track destination, TimeValue start, TimeValue duration,
                           TimeValue destinationTime);
Error InsertTrackSegment(Track source, Track destination, TimeValue start, TimeValue duration,
                         TimeValue destinationTime);
Error CopyEditsWithinTrack(Track track, TimeValue start, TimeValue end, TimeValue destinationTime);
Error CopyEditsAcrossTracks(Track source, Track destination, TimeValue start, TimeValue end, TimeValue destinationTime,
                            bool byReference, SampleRangeContext* context);

/// Records its failure, and answers what it had counted until then.
int32_t TrackRangeDataSize(Track track, TimeValue start, TimeValue duration);

}  // namespace hvml::media
