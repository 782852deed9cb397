#include "components/video/hand_over.h"

#include "components/video/decoding.h"
#include "components/video/schedule.h"
#include "components/video/timeline.h"

namespace hvml::video_handler {
namespace {

/// A codec whose image changes with time wants the current frame again whenever it has nothing else to do.
void RepeatCurrentFrame(Handler& video, TimeValue now) {
  video.decoder.changesWithTime = false;
  video.position.shown = video.position.pending = 0;
  ScheduledFrame* current = video.schedule.frames.Find([=](const ScheduledFrame& frame) { return frame.Covers(now); });
  if (current && video.schedule.forward) current->finished = false;
}

/// Lets go of what came before the last finished key frame.
void DropFinishedRuns(Handler& video) {
  const ScheduledFrame* lastKey = nullptr;
  for (const ScheduledFrame& frame : video.schedule.frames) {
    if (!frame.finished || frame.inCodec) break;
    if (frame.key) lastKey = &frame;
  }
  if (lastKey) DropFramesBefore(video, *lastKey);
}

/// Gives up on a frame that is late and on all up to the current one, which the service can still draw.
void SkipToCurrentFrame(Handler& video, const ScheduledFrame& late, TimeValue now) {
  const ScheduledFrame* current = &late;
  while (IsPast(video.schedule, *current, now)) {
    const ScheduledFrame* next = video.schedule.frames.Next(*current);
    if (!next || next->afterWrap) break;
    current = next;
  }
  PassOver(video, *current);
}

bool IsShowingCurrentFrame(const Handler& video, TimeValue now) {
  const TimeValue moment = Saturate<TimeValue>(int64_t{now} + Lead(video));
  // The clock may have had the frame drawn a little early.
  return video.schedule.frames.Find([&](const ScheduledFrame& frame) {
    return frame.finished && frame.sample == video.position.shown && !IsPast(video.schedule, frame, moment);
  });
}

bool CodecCanGoOnTo(const Handler& video, const ScheduledFrame& frame) {
  const int32_t shown = video.position.shown;
  return frame.key || video.schedule.framesInCodec > 0 || (frame.sample == shown + 1 && video.CanContinueFrom(shown));
}

Error HandOver(Handler& video, ScheduledFrame& frame) {
  Schedule& schedule = video.schedule;
  if (schedule.skipCountdown > 0) {
    --schedule.skipCountdown;
    frame.finished = true;
    return Error::kNone;
  }

  if (schedule.framesInCodec == 0) schedule.lastHandedTime = kNoTime;
  const Showing showing = {
      .time = schedule.forward ? std::max(frame.time - Lead(video), schedule.lastHandedTime + 1) : frame.End(),
      .duration = Saturate<TimeValue>(int64_t{frame.duration} * (schedule.skipCount + 1)),
  };
  const bool viaBuffer = !frame.key && video.decoder.hidesDependentFrames;
  frame.hidden = false;
  const Error error =
      DecodeScheduledFrame(video, frame, kCallerForbidsNewBuffer | (viaBuffer ? kCallerWantsImageBuffer : 0), showing);
  if (error == Error::kCodecCannotSchedule) schedule.refused = true;
  TRY(error);

  schedule.skipCountdown = schedule.skipCount;
  schedule.lastHandedTime = showing.time;
  video.position.pending = 0;
  video.position.needsBuffer = false;
  video.position.catchUpLimit.reset();
  return Error::kNone;
}

/// Deals with a frame whose data should have been there by now.
void AbandonUnread(Handler& video, const ScheduledFrame& frame) {
  if (frame.buffer.IsGone()) {
    RestSchedule(video);
  } else {
    FlushSchedule(video, Leftovers::kDiscard);
  }
}

}  // namespace

bool HandOverFrames(Handler& video, TimeValue now, Tidying tidying) {
  Schedule& schedule = video.schedule;
  if (schedule.forward != (video.rate >= 0)) return false;

  ScopedValue busy(video.busy, true);
  CollectReports(video);
  if (video.decoder.changesWithTime && schedule.framesInCodec == 0) RepeatCurrentFrame(video, now);
  if (tidying == Tidying::kAllowed && schedule.forward) DropFinishedRuns(video);

  for (ScheduledFrame& frame : schedule.frames) {
    if (frame.finished || frame.inCodec) continue;
    if (frame.boundary || frame.afterWrap) break;

    const bool isDue = schedule.forward ? frame.time < now : frame.time > now;
    if (!frame.buffer.IsLoaded()) {
      if (tidying == Tidying::kNone || !(isDue || frame.buffer.IsGone())) break;
      AbandonUnread(video, frame);
      return false;
    }
    if (IsPast(schedule, frame, now) && !video.HasDependants()) {
      // Outside a service nobody would draw the current frame.
      if (tidying == Tidying::kAllowed) SkipToCurrentFrame(video, frame, now);
      return false;
    }
    if (!CodecCanGoOnTo(video, frame)) return false;
    if (Failed(HandOver(video, frame))) break;
  }
  return schedule.framesInCodec > 0 || IsShowingCurrentFrame(video, now);
}

}  // namespace hvml::video_handler
