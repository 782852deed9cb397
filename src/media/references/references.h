// References between tracks, as hvml/tracks.h describes them.
#pragma once

#include "hvml/tracks.h"

namespace hvml::media {

Error AddTrackReference(Track track, Track other, FourCc type, int32_t* index);
// A null `other` leaves the place vacant, with ID 0.
Error SetTrackReference(Track track, Track other, FourCc type, int32_t index);
Error DeleteTrackReference(Track track, FourCc type, int32_t index);
// Null for a vacant place too, though CountTrackReferences counts it, so null does not mark the
// end of the list.
Track GetTrackReference(Track track, FourCc type, int32_t index);
int32_t CountTrackReferences(Track track, FourCc type);
FourCc GetNextTrackReferenceType(Track track, FourCc type);

}  // namespace hvml::media
