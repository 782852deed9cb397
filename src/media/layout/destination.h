// The port that a movie draws into, the devices under it, and the colours that it asks for.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// Records a lack of memory.
void SetMovieDestination(Movie movie, ColorDrawingPort* port, DeviceHandle device);
Error SetTrackDestination(Track track, ColorDrawingPort* world, DeviceHandle device, TrackTransferRoutine* transfer,
                          Word refCon);
Error RefreshMovieForDisplay(Movie movie);
int16_t FindMovieDeepestDevice(Movie movie, Track track, DeviceHandle* device);

Error SetMovieColorTable(Movie movie, ColorTableHandle colors);
Error GetMovieColors(Movie movie, ColorTableHandle* colors);

}  // namespace hvml::media
