// Handing scheduled frames to the codec ahead of their time.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

/// Whether frames may also be taken out of the schedule.
enum class Tidying { kNone, kAllowed };

/// Hands over the frames that have been read. False when the codec is not going to show what is due at `now`, so that
/// the service has to.
bool HandOverFrames(Handler& video, TimeValue now, Tidying tidying);

}  // namespace hvml::video_handler
