// The tracks that take this one's frames, which it then does not draw itself.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

Error TrackReferencesChanged(Handler& video);

/// Sends a frame to be used at once or, if `time` has a time base, queues it. Only a single dependant can queue frames;
/// otherwise, and if it will not, the answer is Error::kCodecCannotSchedule.
Error SendFrameToDependants(Handler& video, int32_t descriptionIndex, ByteView frame,
                            const CompletionRecord* completion, const FrameTimeRecord* time);

/// Has them give back every frame that they hold.
void StopDependants(Handler& video);

/// Tells them, if they have had a frame, that the track has none to show.
void EndDependantsInput(Handler& video);

}  // namespace hvml::video_handler
