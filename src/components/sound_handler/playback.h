// What the movie tells the handler of its track, its time and its rate.
#pragma once

#include "components/sound_handler/handler.h"

namespace hvml::sound_handler {

Error AdoptTrackState(Handler& sound, const TrackStateRecord* state);
Error PrepareForMovie(Handler& sound, int32_t start, int32_t end);
Error SetMediaTimeScale(Handler& sound, int32_t scale);
Error SetMovieTimeScale(Handler& sound, int32_t scale);
Error TrackEdited(Handler& sound, int32_t start, int32_t duration);
Error SetActive(Handler& sound, bool active);

Error SetPlaybackTime(Handler& sound, int32_t time, Fixed rate);
Error FlushPlayback(Handler& sound);
Error ResetPlayback(Handler& sound);
Error SetRate(Handler& sound, Fixed rate);
Error ServiceAtTime(Handler& sound, uint32_t flags, uint32_t* answers, int32_t time, const TimeRecord* baseTime);

Error GetScheduleAheadTime(const Handler& sound, int32_t* milliseconds);
Error GetStatus(const Handler& sound, int32_t* status);
/// The time of the last service if playing has failed, and otherwise -1.
Error GetSoundLevel(const Handler& sound, int32_t* level);

}  // namespace hvml::sound_handler
