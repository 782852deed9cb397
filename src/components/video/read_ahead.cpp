#include "components/video/read_ahead.h"

#include "components/video/schedule.h"
#include "components/video/timeline.h"

namespace hvml::video_handler {
namespace {

/// As much of an edit as lies in the playback range, and the samples that play in it.
struct Segment : Edit {
  int32_t firstSample = 0;  ///< 0 when none does.
  int32_t lastSample = 0;
  bool followsGap = false;  ///< Playing comes to it out of an empty edit.
};

/// One turn of filling the schedule. It goes on from the schedule's last frame, unless playing has overtaken that.
class Filler {
 public:
  Filler(Handler& video, TimeValue now, TimeValue amount, TickBudget budget, bool holdsReads)
      : video_(video),
        frames_(video.schedule.frames),
        forward_(video.schedule.forward),
        step_(forward_ ? 1 : -1),
        now_(now),
        horizon_(now + int64_t{amount} * step_),
        budget_(budget),
        holdsReads_(holdsReads) {}

  Error Run() {
    ScopedValue busy(video_.busy, true);
    const Error error = Fill();
    if (error == Error::kOutOfMemory) {
      while (DropSpentFrames(video_, now_)) continue;
    }
    // Such a frame is read by itself when it is due.
    return error == Error::kCodecMemoryRefused || error == Error::kSampleNotUsable ? Error::kNone : error;
  }

 private:
  Error Fill() {
    for (bool goesOn = Start(); goesOn; goesOn = EnterNextSegment()) {
      for (; HasSampleLeft(); sample_ += step_) {
        ScheduledFrame frame = TRY(TimedFrame());
        if (!IsWithinHorizon(frame.time, frame.End())) return Error::kNone;
        if (frames_.IsFull() && !DropSpentFrames(video_, now_)) return Error::kNone;
        TRY(Append(frame));
        if (budget_.IsSpent()) return Error::kNone;
      }
    }
    return Error::kNone;
  }

  bool Start() {
    const ScheduledFrame* last = frames_.Last();
    if (last && !IsPast(video_.schedule, *last, now_)) {
      wrapped_ = last->afterWrap;
      sample_ = last->sample + step_;
      return IsWithinHorizon(last->End(), last->time) && Load(EditNumbered(video_, last->editIndex));
    }
    if (!Load(EditAt(video_, now_))) return false;
    BeginAt(SampleAtTrackTime(video_, std::min(std::max(now_, video_.rangeStart), segment_.end - 1)));
    return true;
  }

  bool EnterNextSegment() {
    const bool atEndOfRange = forward_ ? segment_.end >= video_.rangeEnd : segment_.start <= video_.rangeStart;
    if (!atEndOfRange) {
      if (!IsWithinHorizon(segment_.end, segment_.start)) return false;
      if (!Load(EditNumbered(video_, segment_.index + step_))) return false;
    } else {
      const bool loops = video_.Has(kPlayHintLooping) && !video_.Has(kPlayHintBouncing);
      if (!loops || std::exchange(wrapped_, true)) return false;
      if (!Load(EditAt(video_, forward_ ? video_.rangeStart : video_.rangeEnd - 1))) return false;
    }
    BeginAt(forward_ ? segment_.firstSample : segment_.lastSample);
    return true;
  }

  bool Load(const std::optional<Edit>& edit) {
    if (!edit) return false;
    segment_ = {*edit};
    const TimeValue from = std::max(edit->start, video_.rangeStart);
    segment_.end = std::min(edit->end, video_.rangeEnd);
    if (edit->IsEmpty() || from >= segment_.end) return true;

    segment_.firstSample = SampleAtTrackTime(video_, from);
    segment_.lastSample = SampleAtTrackTime(video_, segment_.end - 1);
    // An edit may reach past the end of its media.
    if (segment_.lastSample == 0) segment_.lastSample = SampleCount(video_);
    const std::optional<Edit> before = EditNumbered(video_, edit->index - step_);
    segment_.followsGap = before && before->IsEmpty();
    return true;
  }

  void BeginAt(int32_t sample) { sample_ = forward_ && sample != 0 ? FirstSampleNeededFor(sample) : sample; }

  /// The key frame of a sample, or a later frame if those before it are decoded or scheduled already.
  int32_t FirstSampleNeededFor(int32_t sample) const {
    const Result<KeyFrames> keys = KeyFramesAround(video_, sample);
    if (!keys || keys->atOrBefore == sample) return sample;
    const auto leadsThere = [&](int32_t held) { return held >= keys->atOrBefore && held <= sample; };

    if (const ScheduledFrame* last = frames_.Last()) {
      return leadsThere(last->sample) && last->sample != sample ? last->sample + 1 : keys->atOrBefore;
    }
    const Position& position = video_.position;
    const bool continuesOnScreen = video_.rate > 0 || position.shown == sample;
    if (continuesOnScreen && leadsThere(position.shown) && !position.needsBuffer) return position.shown + 1;
    return leadsThere(position.pending) ? position.pending + 1 : keys->atOrBefore;
  }

  bool HasSampleLeft() const {
    if (sample_ == 0 || segment_.firstSample == 0) return false;
    return forward_ ? sample_ <= segment_.lastSample : sample_ >= segment_.firstSample;
  }

  /// The time as if the movie ran on past the end of its loop.
  int64_t Unwrapped(TimeValue time) const {
    return time + (wrapped_ ? (int64_t{video_.rangeEnd} - video_.rangeStart) * step_ : 0);
  }

  bool IsWithinHorizon(TimeValue forwards, TimeValue backwards) const {
    return forward_ ? Unwrapped(forwards) < horizon_ : Unwrapped(backwards) > horizon_;
  }

  /// A frame that only leads up to the edit's first has no duration.
  Result<ScheduledFrame> TimedFrame() const {
    const SampleTimeRecord inMedia = TRY(ask::TimeOf(video_, sample_));
    const TimeValue start = TrackTimeOf(video_, segment_, inMedia.time);
    const TimeValue end = TrackTimeOf(video_, segment_, int64_t{inMedia.time} + inMedia.duration);
    const TimeValue time = std::max(start, segment_.start);
    return ScheduledFrame{
        .sample = sample_,
        .editIndex = segment_.index,
        .time = time,
        .duration = std::max(std::min(end, segment_.end), time) - time,
        .wholeTime = start,
        .wholeDuration = Saturate<TimeValue>(int64_t{end} - start),
        .afterWrap = wrapped_,
    };
  }

  Error Append(ScheduledFrame& frame) {
    const Result<KeyFrames> keys = KeyFramesAround(video_, sample_);
    frame.key = !keys || keys->atOrBefore == sample_;
    const bool endsGap = segment_.followsGap && sample_ == (forward_ ? segment_.firstSample : segment_.lastSample);
    frame.finished = sample_ == video_.position.shown && !wrapped_ && frame.Covers(now_);
    frame.boundary = endsGap || (forward_ ? sample_ < segment_.firstSample : !frame.key);

    const SampleLocation location = TRY(LocateSample(video_, sample_));
    frame.descriptionIndex = location.chunk.descriptionIndex;
    frame.offsetInChunk = location.offsetInChunk;
    frame.size = location.size;
    frame.buffer = TRY(StartReading(video_, location, ReadScheduleOf(frame)));
    frames_.Append(frame);
    return Error::kNone;
  }

  /// A data handler that cannot keep up is to neglect the frames on which the fewest others depend; where all are key
  /// frames, every second one.
  ReadScheduleRecord ReadScheduleOf(const ScheduledFrame& frame) {
    constexpr int32_t kTopPriority = 100;
    int32_t& demotion = video_.schedule.demotion;
    if (video_.allKeyFrames) {
      demotion = demotion == 0 ? kTopPriority / 2 : 0;
    } else {
      demotion = frame.key ? 0 : std::min(demotion + 1, kTopPriority);
    }

    if (holdsReads_) return {0, kHoldRead, video_.timeBase, kExtendedReadSchedule, 0, kTopPriority * kFixedOne};
    return {Unwrapped(frame.time),
            video_.movieScale,
            video_.timeBase,
            kExtendedReadSchedule,
            0,
            (kTopPriority - demotion) * kFixedOne};
  }

  Handler& video_;
  FrameRing& frames_;
  const bool forward_;
  const int step_;
  const TimeValue now_;
  const int64_t horizon_;
  const TickBudget budget_;
  const bool holdsReads_;

  Segment segment_{};
  int32_t sample_ = 0;  ///< The next to be scheduled.
  bool wrapped_ = false;
};

}  // namespace

Error ScheduleAhead(Handler& video, TimeValue now, TimeValue amount, TickBudget budget) {
  if (video.schedule.frames.IsEmpty()) video.schedule.forward = video.rate >= 0;
  return Filler(video, now, std::max(amount, 1), budget, false).Run();
}

Error SchedulePreroll(Handler& video, TimeValue time, Fixed rate) {
  FlushSchedule(video, Leftovers::kDiscard);
  video.schedule.forward = rate >= 0;
  return Filler(video, time, MovieTimePerSecond(video, rate), TickBudget(TickBudget::kUnlimited), true).Run();
}

}  // namespace hvml::video_handler
