#include "components/video/service.h"

#include "components/video/decoding.h"
#include "components/video/dependants.h"
#include "components/video/direct_drawing.h"
#include "components/video/hand_over.h"
#include "components/video/inputs.h"
#include "components/video/read_ahead.h"
#include "components/video/schedule.h"
#include "components/video/scheduled_drawing.h"
#include "components/video/timeline.h"
#include "hvml/movie_layout.h"
#include "support/fixed_point.h"

namespace hvml::video_handler {
namespace {

bool IsFollowedByVisualTrack(const Handler& video) {
  for (Track track = video.track; (track = NextTrackInDrawingOrder.KeepingError(video.movie, track));) {
    Fixed width = 0;
    Fixed height = 0;
    GetTrackDimensions.KeepingError(track, &width, &height);
    if (GetTrackEnabled.KeepingError(track) && (width != 0 || height != 0)) return true;
  }
  return false;
}

bool IsCovered(Handler& video) {
  Placement& placement = video.placement;
  if (video.HasDependants() || !placement.clip || !(*placement.clip.Get())->bounds.IsEmpty()) return false;
  if (!placement.isCovered) placement.isCovered = IsFollowedByVisualTrack(video);
  return *placement.isCovered;
}

/// A codec that has stopped takes frames again once it is told to resume, and a sequence is reopened once codec
/// buffers are given back: a frame that met one of these is tried again at the next service.
bool IsPassing(Error error) { return error == Error::kCodecNotScheduling || error == kSequenceNotReopened; }

/// Where decoding stood before a frame was tried.
struct Progress {
  explicit Progress(const Position& position)
      : shown(position.shown), pending(position.pending), lastDecoded(position.lastDecoded) {}

  bool operator==(const Progress&) const = default;

  int32_t shown;
  int32_t pending;
  int32_t lastDecoded;
};

/// One turn of the track: showing what is due, then reading ahead with the time that is left.
class Service {
  /// The frame that was to be drawn, where decoding stood before, and how it went.
  struct Tried {
    int32_t sample;
    Progress before;
    Error error;
  };

 public:
  Service(Handler& video, uint32_t flags, TimeValue time) : video_(video), flags_(flags), time_(Served(time)) {}

  Error Run() {
    Error error = Attempt();
    if (error == Error::kOutOfMemory) FlushSchedule(video_, Leftovers::kDiscard);
    if (error == Error::kOutOfMemory || error == Error::kCodecNotScheduling) error = Attempt();
    if (!Asks(kServiceQueryOnly)) drew_ |= std::exchange(video_.drewUnserved, false);
    if (tried_) NoteOutcome(*tried_);
    if (error == kSequenceNotReopened) return Error::kNone;
    return Failed(error) ? error : unreadable_;
  }

  uint32_t Answers() const { return (drew_ ? kServiceDrew : 0u) | (wouldDraw_ ? kServiceWouldDraw : 0u); }

 private:
  bool Asks(ServiceFlags flag) const { return flags_ & flag; }
  TimeValue Served(TimeValue time) const { return Asks(kServiceAtEnd) ? WrappingSubtract(time, 1) : time; }
  bool PlaysAt(TimeValue time) const { return TrackTimeToMediaTime.KeepingError(time, video_.track) >= 0; }

  Error Attempt() {
    Begin();
    if (PlaysAt(time_)) {
      TRY(Present());
    } else {
      PresentNothing();
    }
    return Finish();
  }

  void Begin() {
    media_handler::ServiceAtTime(video_.delegate, 0, nullptr, 0, nullptr);
    CollectReports(video_);
    video_.decoder.resumes |= video_.decoder.hasStopped;
    if (video_.rate != 0 && video_.schedule.forward != (video_.rate > 0)) FlushSchedule(video_, Leftovers::kKeep);

    const bool synchronous = Asks(kServiceOffscreen) || !video_.placement.onScreen;
    const bool wasSynchronous = std::exchange(video_.synchronous, synchronous);
    if (synchronous ? !wasSynchronous : Asks(kServiceMustDraw)) FlushCodec(video_);
    if (Asks(kServiceMustDraw)) {
      video_.position.shown = 0;
      video_.position.unreadable = {};
      if (video_.decoder.bufferIsPartial) video_.position.pending = 0;
    }
  }

  void PresentNothing() {
    if (!video_.HasDependants()) {
      video_.position.shown = 0;
    } else if (!HasFramesComingSoon()) {
      EndDependantsInput(video_);
    }
  }

  bool HasFramesComingSoon() const {
    const ScheduledFrame* next =
        video_.schedule.frames.Find([&](const ScheduledFrame& frame) { return frame.End() > time_; });
    return video_.rate > 0 && next && next->time <= int64_t{time_} + video_.movieScale;
  }

  Error Present() {
    if (video_.schedule.frames.IsEmpty()) {
      fellBehind_ = true;
      if (video_.Has(kPlayHintScrubbing) && Scrub()) return Error::kNone;
      // What cannot be scheduled is read when it is drawn, and any fault shows then.
      if (video_.rate == 0) ScheduleAhead(video_, time_, 1, TickBudget(TickBudget::kUnlimited));
    }
    if (video_.HasDependants() && video_.rate != 0 && video_.lastServiceRate == 0) RestartDependants();
    if (CodecKeepsUp()) return Error::kNone;

    const int32_t sample = TRY(WantedSample());
    if (sample == video_.position.shown) return Error::kNone;
    // What is on the screen stays there, and the draw is over: trying again would only fail again.
    if (sample == video_.position.unreadable.sample) {
      unreadable_ = video_.position.unreadable.error;
      return Error::kNone;
    }
    if (Asks(kServiceQueryOnly)) {
      wouldDraw_ = true;
      return Error::kNone;
    }
    const Progress before(video_.position);
    const Error error = DrawWantedFrame(video_, {sample, time_, Asks(kServiceMustDraw), startTick_}, &drew_);
    tried_ = {sample, before, error};
    TRY(error);
    fellBehind_ |= video_.schedule.frames.IsEmpty();
    return Error::kNone;
  }

  /// A frame that failed, or that came no nearer to the screen though nothing failed, is not tried again until the
  /// track is to be drawn anew.
  /// Memory that was short has been asked for twice by then.
  void NoteOutcome(const Tried& tried) {
    const bool isStuck = !Failed(tried.error) && video_.position.shown != tried.sample &&
                         video_.schedule.framesInCodec == 0 && !video_.HasDependants() &&
                         Progress(video_.position) == tried.before;
    const bool isLasting = (Failed(tried.error) && !IsPassing(tried.error)) || isStuck;
    video_.position.unreadable = {isLasting ? tried.sample : 0, isLasting ? tried.error : Error::kNone};
  }

  /// Whether that is all there is to do.
  bool Scrub() {
    if (!Asks(kServiceQueryOnly)) return drew_ = ShowScrubFrame(video_, time_);
    wouldDraw_ = SampleAtTrackTime(video_, time_) != video_.position.shown;
    return true;
  }

  /// The frame that they were lent while the movie stood still is queued again with those that follow.
  void RestartDependants() {
    if (video_.dependants.haveQueuedFrames || video_.schedule.framesInCodec == 0) return;
    StopDependants(video_);
    for (ScheduledFrame& frame : video_.schedule.frames) frame.finished = false;
  }

  /// Whether showing the frames can be left to the codec.
  bool CodecKeepsUp() {
    if (!video_.MayHandAhead() || (video_.position.shown == 0 && !video_.HasDependants())) return false;
    if (Asks(kServiceQueryOnly)) return video_.schedule.framesInCodec > 0;

    if (!video_.HasDependants()) {
      // The tracks that were served before this one have taken their time.
      const TimeValue now = Served(video_.Now());
      time_ = std::min(now, GetMovieDuration.KeepingError(video_.movie) - 1);
      if (!PlaysAt(time_)) {
        PresentNothing();
        return true;
      }
    }
    const bool keepsUp = HandOverFrames(video_, time_, Tidying::kAllowed);
    fellBehind_ |= !keepsUp && video_.rate > 0;
    return keepsUp;
  }

  Result<int32_t> WantedSample() const {
    if (const TimeValue lead = Lead(video_); lead > 0) {
      const std::optional<Edit> edit = EditAt(video_, time_);
      const TimeValue end = std::min(edit ? edit->end : video_.rangeEnd, video_.rangeEnd);
      const auto ahead = static_cast<TimeValue>(std::min(int64_t{video_.Now()} + lead, int64_t{end} - 1));
      if (const int32_t sample = SampleAtTrackTime(video_, ahead)) return sample;
    }
    int32_t sample = 0;
    const TimeValue mediaTime = TrackTimeToMediaTime.KeepingError(time_, video_.track);
    TRY(media_handler::SampleAtTime(video_.target, mediaTime, &sample, nullptr, nullptr));
    return sample;
  }

  Error Finish() {
    const TimeValue now = video_.Now();
    Error error = Error::kNone;
    if (video_.rate != 0) {
      error = ReadAhead(Served(now));
      video_.schedule.prerolled = false;
    } else if (!video_.schedule.prerolled && !video_.HasDependants()) {
      RestSchedule(video_);
    }

    if (drew_) video_.position.catchUpLimit.reset();
    video_.lastServiceTime = now;
    if (video_.synchronous && !video_.HasDependants()) AwaitCodec(video_);
    return error;
  }

  Error ReadAhead(TimeValue now) {
    constexpr int32_t kServiceTicks = 6;
    constexpr int kShareWhenBehind = 8;
    const TickBudget budget(kServiceTicks, startTick_);
    if (budget.IsSpent()) return Error::kNone;

    const auto amount =
        Saturate<TimeValue>(int64_t{video_.schedule.aheadTime} * math::Magnitude(video_.rate) / kFixedOne);
    return ScheduleAhead(video_, now, fellBehind_ ? amount / kShareWhenBehind : amount, budget);
  }

  Handler& video_;
  const uint32_t flags_;
  const uint32_t startTick_ = UpdateTickCount();
  TimeValue time_;

  bool drew_ = false;
  bool wouldDraw_ = false;
  Error unreadable_ = Error::kNone;  ///< The due frame is one that could not be drawn.
  std::optional<Tried> tried_;
  bool fellBehind_ = false;  ///< The schedule could not supply the frame, so the nearest ones are read first.
};

}  // namespace

Error ServiceAtTime(Handler& video, uint32_t flags, uint32_t* answers, int32_t time, const TimeRecord* /*baseTime*/) {
  Deliver(answers, 0);
  if (!video.track) return Error::kNone;

  video.lastResult = Error::kNone;
  if (video.PlaysNothing()) {
    EndDependantsInput(video);
  } else if (!IsCovered(video)) {
    ScopedValue busy(video.busy, true);
    Service service(video, flags, time);
    video.lastResult = service.Run();
    Deliver(answers, service.Answers());
  }

  video.stoppedAfterPlay = false;
  video.lastServiceRate = video.rate;
  ExpireSourceFrames(video, time);
  return video.lastResult;
}

}  // namespace hvml::video_handler
