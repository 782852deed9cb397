/*
 * Takes in what the codec reports about scheduled frames, and takes frames out of the ring.
 * Reports wait in schedule.reports until CollectReports drains them; flushing, waiting and giving
 * up all end there, so that inCodec and framesInCodec change together. Removal goes through Drop,
 * which gets a frame back from the codec before its place and buffer are given up. Frames leave
 * only at either end of the ring, so losing one in the middle means losing all before or all after
 * it.
 */
#include "components/video/schedule.h"

#include "components/video/dependants.h"
#include "components/video/timeline.h"
#include "hvml/library.h"
#include "media/time/rescale.h"

namespace hvml::video_handler {
namespace {

// The larger of two needs, kept within 30 to 100. With a movie scale of 600, aheadTime 600 becomes
// a span of 900, or 45000 at a media scale of 30000; at 1000 per sample that is 45 frames, which
// beats a longest run of 20, doubled to 40.
size_t WantedCapacity(const Handler& video) {
  constexpr int64_t kFewestFrames = 30;
  constexpr int64_t kMostFrames = 100;

  int32_t longestRun = 0;
  media_handler::ScanSyncTable(video.target, &longestRun);
  int64_t frames = 2 * int64_t{longestRun};

  if (const int32_t count = SampleCount(video); count > 0) {
    // At least 1, because the result is a divisor below.
    const TimeValue averageDuration = std::max(GetMediaDuration.KeepingError(video.media) / count, 1);
    const int64_t span = int64_t{video.schedule.aheadTime} * 3 / 2;
    frames = std::max(frames, media::RescaleWideTime(span, video.movieScale, video.mediaScale) / averageDuration);
  }
  return std::clamp(frames, kFewestFrames, kMostFrames);
}

void NoteDecoded(Handler& video, ScheduledFrame& frame) {
  frame.finished = true;
  frame.buffer.Header().marks &= ~kChunkInUse;
  // For a lent frame, Decode in the drawing code records the position itself.
  if (frame.lent) return;

  // A frame decoded out of sight becomes pending, from which a later run can go on, and leaves the
  // shown sample as it was.
  if (frame.hidden || frame.report.flags & kCompletionFromChain) {
    video.position.pending = frame.sample;
  } else {
    video.NoteShown(frame.sample);
    video.drewUnserved = true;
  }
  video.position.lastDecoded = frame.sample;
  video.position.lastDecodedTime = frame.time;
}

/// Stops waiting for a frame. Should its report come after all, it is ignored.
void GiveUpOn(Handler& video, ScheduledFrame& frame) {
  // The made-up failure takes the same path as a real report, so the frame's flag and the count
  // are settled there.
  video.schedule.reports.Post(frame, Error::kFailed);
  CollectReports(video);
}

void RecallFromCodec(Handler& video, ScheduledFrame& frame) {
  StopDependants(video);
  for (const TickBudget patience(kPatienceTicks); frame.inCodec && !patience.IsSpent(); CollectReports(video)) {
    YieldToSystem();
  }
  if (!frame.inCodec) return;
  FlushCodec(video);
  GiveUpOn(video, frame);
}

/// Takes out the first or the last frame.
void Drop(Handler& video, ScheduledFrame& frame, Leftovers leftovers) {
  ScopedValue busy(video.busy, true);
  if (frame.inCodec) RecallFromCodec(video, frame);
  // Copied first, since the frame must not be used once it is removed.
  const ChunkBuffer buffer = frame.buffer;
  video.schedule.frames.Remove(frame);
  LetGo(video, buffer, leftovers);
}

}  // namespace

void ReadScheduleAheadTime(Handler& video) {
  constexpr TimeScale kMilliseconds = 1000;
  int32_t milliseconds = 0;
  media_handler::GetScheduleAheadTime(video.self, &milliseconds);
  video.schedule.aheadTime = Saturate<TimeValue>(media::RescaleWideTime(milliseconds, kMilliseconds, video.movieScale));
}

void ResizeSchedule(Handler& video) {
  ReadScheduleAheadTime(video);
  video.schedule.capacityIsStale = false;

  const size_t capacity = WantedCapacity(video);
  if (capacity == video.schedule.frames.Capacity()) return;
  FlushSchedule(video, Leftovers::kDiscard);
  // If the ring cannot be resized, the mark stays set.
  video.schedule.capacityIsStale = !video.schedule.frames.SetCapacity(capacity);
}

void CollectReports(Handler& video) {
  Schedule& schedule = video.schedule;
  while (ScheduledFrame* frame = schedule.reports.Take()) {
    frame->inCodec = false;
    --schedule.framesInCodec;

    if (Failed(frame->report.result)) {
      // A failed frame stays unfinished, so DropSpentFrames removes it only along with a later
      // finished one.
      schedule.skipCountdown = 0;
    } else {
      NoteDecoded(video, *frame);
    }
  }
}

void FlushCodec(Handler& video) {
  if (video.decoder.sequence) FlushSequence(video.decoder.sequence);
  CollectReports(video);
}

void AwaitCodec(Handler& video) {
  CollectReports(video);
  if (video.schedule.framesInCodec == 0) return;

  const TickBudget patience(kPatienceTicks);
  while (video.schedule.framesInCodec > 0 && !patience.IsSpent()) {
    IsSequenceBusy(video.decoder.sequence);
    YieldToSystem();
    CollectReports(video);
  }
  if (video.schedule.framesInCodec == 0) return;
  FlushCodec(video);
  for (ScheduledFrame& frame : video.schedule.frames) GiveUpOn(video, frame);
}

void FlushSchedule(Handler& video, Leftovers leftovers) {
  FlushCodec(video);
  video.schedule.prerolled = false;
  while (ScheduledFrame* first = video.schedule.frames.First()) Drop(video, *first, leftovers);
}

void DropFramesBefore(Handler& video, const ScheduledFrame& frame) {
  const FrameRing& frames = video.schedule.frames;
  while (!frames.IsEmpty() && frames.First() != &frame) Drop(video, *frames.First(), Leftovers::kDiscard);
}

void DropFramesFrom(Handler& video, const ScheduledFrame* frame, Leftovers leftovers) {
  for (bool reached = !frame; !reached && !video.schedule.frames.IsEmpty();) {
    ScheduledFrame& last = *video.schedule.frames.Last();
    // Compared before Drop, which takes the frame away. A null frame never enters the loop.
    reached = &last == frame;
    Drop(video, last, leftovers);
  }
}

void PassOver(Handler& video, const ScheduledFrame& last) {
  for (ScheduledFrame& frame : video.schedule.frames) {
    frame.finished = true;
    if (&frame == &last) break;
  }
}

// Forwards, a frame from 100 to 120 is past at 120; backwards, at 99. One after the wrap belongs
// to the next round, so its small time would wrongly look past.
bool IsPast(const Schedule& schedule, const ScheduledFrame& frame, TimeValue now) {
  return !frame.afterWrap && (schedule.forward ? frame.End() <= now : frame.time > now);
}

bool DropSpentFrames(Handler& video, TimeValue now) {
  ScheduledFrame* spent = video.schedule.frames.Find(
      [&](const ScheduledFrame& frame) { return frame.finished && IsPast(video.schedule, frame, now); });
  if (!spent) return false;
  DropFramesBefore(video, *spent);
  Drop(video, *spent, Leftovers::kDiscard);
  return true;
}

void RestSchedule(Handler& video) {
  StopDependants(video);
  const FrameRing& frames = video.schedule.frames;
  DropFramesFrom(video, frames.Find([](const ScheduledFrame& frame) { return !frame.buffer.IsLoaded(); }),
                 Leftovers::kKeep);
  // Buffers stay pinned while the codec may still be reading from them.
  if (video.schedule.framesInCodec > 0) return;
  for (const ScheduledFrame& frame : frames) Unpin(video, frame.buffer);
}

}  // namespace hvml::video_handler
