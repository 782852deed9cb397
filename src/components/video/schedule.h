// Keeping the schedule: what the codec has done with its frames, and taking them out again.
#pragma once

#include "components/video/chunk_buffers.h"

namespace hvml::video_handler {

/// Asks how far ahead to read, and makes the ring as large as that and the media's key frames need.
void ResizeSchedule(Handler& video);
void ReadScheduleAheadTime(Handler& video);

/// Acts on what the codec has reported since the last time.
void CollectReports(Handler& video);

/// Takes back the frames that wait in the codec.
void FlushCodec(Handler& video);

/// Waits until the codec has no frames left, or until it is plain that it will not report.
void AwaitCodec(Handler& video);

void FlushSchedule(Handler& video, Leftovers leftovers);
void DropFramesBefore(Handler& video, const ScheduledFrame& frame);

/// Drops `frame`, if there is one, and all after it.
void DropFramesFrom(Handler& video, const ScheduledFrame* frame, Leftovers leftovers);

/// Marks a frame and all before it as finished.
void PassOver(Handler& video, const ScheduledFrame& last);

/// Whether playing has left a frame behind.
bool IsPast(const Schedule& schedule, const ScheduledFrame& frame, TimeValue now);

/// Drops the first finished frame that is past, and all before it. False when there is none.
bool DropSpentFrames(Handler& video, TimeValue now);

/// For a movie that has stopped: gives up the reads that are under way, and lets the data be purged.
void RestSchedule(Handler& video);

}  // namespace hvml::video_handler
