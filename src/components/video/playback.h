// The calls that start, stop and reposition playing.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

Error AdoptTrackState(Handler& video, const TrackStateRecord* state);
Error SetActive(Handler& video, bool active);
Error PrepareForMovie(Handler& video, int32_t start, int32_t end);
Error SetMediaTimeScale(Handler& video, int32_t scale);
// Frame times and the schedule's aheadTime are counted in this scale, so numbers worked out under
// the old one do not carry over.
Error SetMovieTimeScale(Handler& video, int32_t scale);
Error TrackEdited(Handler& video, int32_t start, int32_t duration);

// The sign gives the direction and zero means stopped, which ScheduleAhead counts as forward.
Error SetRate(Handler& video, Fixed rate);
Error SetPlaybackTime(Handler& video, int32_t time, Fixed rate);
Error FlushPlayback(Handler& video);
Error ResetPlayback(Handler& video);

Error PreloadRange(Handler& video, int32_t time, int32_t duration, uint32_t flags);
Error ReleasePreload(Handler& video);
// ReadScheduleAheadTime turns such milliseconds into movie time before the schedule uses them.
Error GetScheduleAheadTime(const Handler& video, int32_t* milliseconds);
Error RecordDataHandler(Handler& video, int16_t index, ComponentInstance dataHandler);
Error UnlockChunkHandle(const Handler& video, Handle buffer);

}  // namespace hvml::video_handler
