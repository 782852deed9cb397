// Filling the schedule with the frames that play next, and starting to read them.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

/// Schedules the frames of `amount` of movie time from `now` on, each to be read by the time that it is due.
Error ScheduleAhead(Handler& video, TimeValue now, TimeValue amount, TickBudget budget);

/// Schedules a second's frames for a start at `time`. They are read together when the first of them is waited for.
Error SchedulePreroll(Handler& video, TimeValue time, Fixed rate);

}  // namespace hvml::video_handler
