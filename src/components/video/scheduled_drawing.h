// Drawing, during a service, a frame whose data the schedule may hold.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

struct DrawRequest {
  int32_t sample;
  TimeValue time;
  bool isRedraw;       ///< The track's area is invalid, so it is worth taking longer.
  uint32_t startTick;  ///< Of the service.
};

/// `*drew` is set as soon as anything has been shown, even if an error follows.
Error DrawWantedFrame(Handler& video, const DrawRequest& request, bool* drew);

}  // namespace hvml::video_handler
