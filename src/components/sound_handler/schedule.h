// Walks the track's edits and the media's chunks in the direction of play, and queues their frames as runs.
#pragma once

#include "components/sound_handler/handler.h"

namespace hvml::sound_handler {

/// Queues `amount` of track time from `time` on, or up to the end of an edit. After a failure the next call tries the
/// same chunk again.
Error ScheduleRuns(Handler& sound, int32_t time, int32_t amount);

/// Queues more if less than the schedule's amount lies ahead of `now`.
Error TopUpSchedule(Handler& sound, PlayTime now);

/// Silences the channel, and forgets all that is queued.
void StopPlaying(Handler& sound);

}  // namespace hvml::sound_handler
