#include "components/video/scheduled_drawing.h"

#include "components/video/decoding.h"
#include "components/video/direct_drawing.h"
#include "components/video/hand_over.h"
#include "components/video/schedule.h"

namespace hvml::video_handler {
namespace {

constexpr int32_t kUnscheduledTicks = 4;
constexpr int32_t kPlayingTicks = 6;
constexpr int32_t kStoppedTicks = 600;

/// The same sample may be scheduled for more than one edit, or round of a loop.
ScheduledFrame* FindFrame(const Schedule& schedule, int32_t sample, TimeValue time) {
  ScheduledFrame* found = nullptr;
  for (ScheduledFrame& frame : schedule.frames) {
    if (frame.sample != sample || frame.afterWrap) continue;
    if (frame.Covers(time)) return &frame;
    if (!found || IsPast(schedule, *found, time)) found = &frame;
  }
  return found;
}

class Drawing {
 public:
  Drawing(Handler& video, const DrawRequest& request, bool& drew)
      : video_(video),
        position_(video.position),
        schedule_(video.schedule),
        request_(request),
        budget_(Ticks(), request.startTick),
        drew_(drew),
        wanted_(FindFrame(schedule_, request.sample, request.time)) {}

  /// A run that fails is taken back.
  Error Draw() {
    const Error error = DrawOrFail();
    if (Failed(error)) {
      visible_.TakeBack(video_);
      drew_ = false;
    }
    return error;
  }

 private:
  Error DrawOrFail() {
    if (wanted_ && CodecWillShowIt()) return Error::kNone;
    if (schedule_.framesInCodec > 0) FlushCodec(video_);
    if (position_.shown == request_.sample) return Error::kNone;

    if (ShowFromBuffer(video_, request_.sample)) {
      drew_ = true;
      if (wanted_) PassOver(video_, *wanted_);
      return Error::kNone;
    }
    if (!wanted_) return DrawWithoutSchedule();

    mayShow_ = wanted_->key || !video_.decoder.hidesDependentFrames;
    for (;;) {
      const std::optional<Start> start = FindStart();
      if (!start) return DrawDirectly();
      if (TRY(DecodeFrom(*start)) == Outcome::kOver) return Error::kNone;
    }
  }

  /// Where a run begins, and how it is decoded.
  struct Start {
    ScheduledFrame* frame;
    bool visible;
    bool keepsBuffer = false;
  };

  enum class Outcome { kOver, kPlanAgain };

  int32_t Ticks() const {
    const bool stopped = video_.rate == 0;
    const bool hasExtra = stopped && video_.extraBudget != 0;
    if (request_.isRedraw && !hasExtra) return kStoppedTicks;
    if (!stopped || video_.Has(kPlayHintScrubbing)) return kPlayingTicks;
    return hasExtra ? video_.extraBudget : kStoppedTicks;
  }

  bool CodecWillShowIt() const {
    const ScheduledFrame* previous = schedule_.frames.Previous(*wanted_);
    return wanted_->inCodec || (previous && previous->inCodec && !previous->lent);
  }

  Error DrawDirectly() {
    const int32_t ticks = request_.isRedraw ? TickBudget::kUnlimited : kUnscheduledTicks;
    drew_ |= TRY(DrawSample(video_, request_.sample, request_.time, ticks));
    return Error::kNone;
  }

  Error DrawWithoutSchedule() {
    FlushSchedule(video_, Leftovers::kKeep);
    return DrawDirectly();
  }

  /// The scheduled neighbour that holds the next sample (1) or the one before (-1).
  ScheduledFrame* Neighbour(const ScheduledFrame& frame, int step) const {
    const FrameRing& frames = schedule_.frames;
    ScheduledFrame* other = schedule_.forward == (step > 0) ? frames.Next(frame) : frames.Previous(frame);
    return other && other->sample == frame.sample + step ? other : nullptr;
  }

  bool Follows(const ScheduledFrame& frame, int32_t held) const {
    return frame.sample == held + 1 && video_.CanContinueFrom(held);
  }

  /// How many frames may pass over the screen on the way to the wanted one, which counts too.
  int VisibleAllowance() const {
    constexpr int kWhileMoving = 100;
    if (!mayShow_ || position_.needsBuffer) return 0;
    const bool runsOut = video_.stoppedAfterPlay && position_.shown != 0 && position_.shown < wanted_->sample;
    return video_.rate > 0 || runsOut || !video_.placement.onScreen ? kWhileMoving : 1;
  }

  /// Goes back from the wanted frame to one that can be decoded. Nothing when the schedule does not reach so far.
  std::optional<Start> FindStart() {
    int allowance = VisibleAllowance();
    for (ScheduledFrame* frame = wanted_; frame; frame = Neighbour(*frame, -1), --allowance) {
      if (position_.catchUpLimit && frame->time < *position_.catchUpLimit) allowance = 0;
      if (frame->key) return StartAtKeyFrame(*frame, allowance > 0 && !frame->boundary);
      if (allowance > 0 && Follows(*frame, position_.shown)) return Start{frame, true};
      if (Follows(*frame, position_.pending)) return Start{frame, false, true};
      if (frame->boundary) {
        allowance = 0;
        mayShow_ = false;
      }
    }
    return std::nullopt;
  }

  Start StartAtKeyFrame(ScheduledFrame& key, bool withinAllowance) {
    if (schedule_.forward) DropFramesBefore(video_, key);

    const bool scrubsOnto =
        video_.Has(kPlayHintScrubbing) && key.sample != position_.shown && video_.lastServiceTime <= request_.time;
    if (mayShow_ && &key == wanted_) position_.needsBuffer = false;
    if (mayShow_ && scrubsOnto) wanted_ = &key;

    const bool visible = mayShow_ && (withinAllowance || &key == wanted_);
    if (visible) schedule_.refused = false;
    ScheduledFrame* next = &key != wanted_ ? Neighbour(key, 1) : nullptr;
    if (next && Follows(*next, visible ? position_.shown : position_.pending)) return {next, visible, !visible};
    return {&key, visible};
  }

  /// A run that goes onto the screen starts only once every frame of it has been read: one that cannot be read would
  /// otherwise leave the frames before it where the picture was. The frame is then read by itself, and fails there.
  bool HasRead(const Start& start) {
    for (ScheduledFrame* frame = start.frame; frame; frame = Neighbour(*frame, 1)) {
      if (Failed(FinishReading(video_, frame->buffer))) return false;
      if (frame == wanted_) break;
    }
    return true;
  }

  Result<Outcome> DecodeFrom(const Start& start) {
    if (start.visible && start.frame != wanted_) {
      if (!HasRead(start)) {
        TRY(DrawWithoutSchedule());
        return Outcome::kOver;
      }
      visible_.Begin(video_);
    }
    for (ScheduledFrame* frame = start.frame; frame; frame = Neighbour(*frame, 1)) {
      if (frame != start.frame && budget_.IsSpent()) break;
      if (ScheduledFrame* better = OvertakenBy(*frame)) {
        wanted_ = better;
        mayShow_ = true;
        return Outcome::kPlanAgain;
      }
      if (Failed(FinishReading(video_, frame->buffer))) {
        TRY(DrawWithoutSchedule());
        break;
      }

      const Error error = Decode(*frame, start);
      if (error == Error::kCodecBufferRefused) return AfterRefusedBuffer(start);
      if (error == Error::kCodecNothingToDraw) break;
      TRY(error);
      if (frame == wanted_) {
        Arrive(start);
        break;
      }
      // Other tracks' reads must not starve meanwhile.
      media_handler::ServiceAtTime(video_.delegate, 0, nullptr, 0, nullptr);
    }
    return Outcome::kOver;
  }

  /// The frame to make for instead, if the movie has moved on so far that `frame` is no longer worth decoding first.
  ScheduledFrame* OvertakenBy(ScheduledFrame& frame) const {
    if (frame.key || &frame == wanted_ || video_.rate == 0) return nullptr;
    const TimeValue now = ReadTimeBaseTime.KeepingError(video_.timeBase, video_.movieScale, nullptr);
    if (!schedule_.forward) return now < frame.End() ? &frame : nullptr;

    ScheduledFrame* later = schedule_.frames.Next(*wanted_);
    for (; later && !later->boundary && !later->afterWrap && later->time <= now;
         later = schedule_.frames.Next(*later)) {
      if (later->key) return later;
    }
    return nullptr;
  }

  Error Decode(ScheduledFrame& frame, const Start& start) {
    const bool isWanted = &frame == wanted_;
    uint16_t flags = BaseFrameFlags(video_) | (start.visible ? kCallerForbidsBuffer : kCallerWantsImageBuffer);
    if (start.keepsBuffer) flags |= kCallerForbidsNewBuffer;
    if (!isWanted) flags |= kCallerIsCatchingUp;
    if (!isWanted && !start.visible) flags |= kCallerDrawsBufferOnly;

    // A frame on the way may be one that a dependant still holds.
    if (frame.inCodec) return Error::kNone;
    frame.hidden = !start.visible;
    TRY(DecodeScheduledFrame(video_, frame, flags));
    if (frame.lent) {
      video_.NoteShown(frame.sample);
      position_.lastDecoded = frame.sample;
    }
    if (start.visible) {
      position_.pending = 0;
      drew_ = true;
    }
    return Error::kNone;
  }

  /// The frame needs an image buffer, or the one that it was to build on is gone: start again from the key frame.
  Outcome AfterRefusedBuffer(const Start& start) {
    if (!start.visible && !start.keepsBuffer) return Outcome::kOver;
    position_.pending = 0;
    position_.needsBuffer = true;
    mayShow_ = false;
    return Outcome::kPlanAgain;
  }

  void Arrive(const Start& start) {
    if (!start.visible && !wanted_->lent) video_.NoteShown(wanted_->sample);
    drew_ = true;
    PassOver(video_, *wanted_);
    if (!schedule_.forward) DropFramesBefore(video_, *wanted_);
    if (video_.MayHandAhead() && schedule_.framesInCodec == 0) HandOverFrames(video_, video_.Now(), Tidying::kAllowed);
  }

  Handler& video_;
  Position& position_;
  Schedule& schedule_;
  const DrawRequest request_;
  const TickBudget budget_;
  bool& drew_;

  ScheduledFrame* wanted_;
  bool mayShow_ = true;  ///< Whether the run may go straight onto the screen.
  VisibleRun visible_;
};

}  // namespace

Error DrawWantedFrame(Handler& video, const DrawRequest& request, bool* drew) {
  return Drawing(video, request, *drew).Draw();
}

}  // namespace hvml::video_handler
