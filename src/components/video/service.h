/*
 * Declares the call that gives the track its turn to show frames.
 */
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

Error ServiceAtTime(Handler& video, uint32_t flags, uint32_t* answers, int32_t time, const TimeRecord* baseTime);

}  // namespace hvml::video_handler
