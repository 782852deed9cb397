#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

/// Draws one frame into the current port, which may be recording a picture. Playing is not disturbed.
Error PrepareForTime(Handler& video, uint32_t flags, int32_t mediaTime, const TimeRecord* movieTime);

}  // namespace hvml::video_handler
