// Drawing frames that are read on the spot.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

/// Draws the sample that plays at `time`, or gets as near as the ticks allow. Answers whether it showed anything.
Result<bool> DrawSample(Handler& video, int32_t sample, TimeValue time, int32_t ticks);

/// Makes the sample that plays at `time` the pending one.
Error DecodeSampleHidden(Handler& video, int32_t sample, TimeValue time);

/// Shows the key frame that scrubbing comes upon on its way to `time`. False when the time's own frame is called for.
bool ShowScrubFrame(Handler& video, TimeValue time);

}  // namespace hvml::video_handler
