// Where the media's samples lie in the track's time.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

/// One edit of the track.
struct Edit {
  int32_t index;
  TimeValue start;
  TimeValue end;
  TimeValue mediaTime;
  TimeValue mediaDuration;
  Fixed rate;

  bool IsEmpty() const { return mediaTime < 0; }
};

struct KeyFrames {
  int32_t atOrBefore;
  int32_t next;  ///< The one before, if none follows.
};

/// Nothing when the track has no such edit.
std::optional<Edit> EditNumbered(const Handler& video, int32_t index);

/// The end of the track belongs to its last edit.
std::optional<Edit> EditAt(const Handler& video, TimeValue time);

/// When the edit plays a time of the media, or would if it reached so far.
TimeValue TrackTimeOf(const Handler& video, const Edit& edit, int64_t mediaTime);

/// When the edit starts to show a sample.
TimeValue TrackTimeOfSample(const Handler& video, const Edit& edit, int32_t sample);

/// 0 where the track plays nothing.
int32_t SampleAtTrackTime(const Handler& video, TimeValue time);

Result<KeyFrames> KeyFramesAround(const Handler& video, int32_t sample);

int32_t SampleCount(const Handler& video);

/// How much of the movie plays in a second at this rate.
TimeValue MovieTimePerSecond(const Handler& video, Fixed rate);

/// How long before its time a frame is shown, so that its decoding is over by then.
TimeValue Lead(const Handler& video);

void ReadPlaybackRange(Handler& video);

}  // namespace hvml::video_handler
