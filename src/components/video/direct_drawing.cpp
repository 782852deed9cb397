#include "components/video/direct_drawing.h"

#include "components/video/decoding.h"
#include "components/video/timeline.h"
#include "media/time/rescale.h"
#include "support/geometry.h"

namespace hvml::video_handler {
namespace {

void NoteDecoded(Handler& video, const Edit& edit, int32_t sample) {
  video.position.lastDecoded = sample;
  video.position.lastDecodedTime = TrackTimeOfSample(video, edit, sample);
}

/// Decodes the frames from a key frame up to a wanted one: onto the screen, or hidden in the image buffer.
class Run {
 public:
  Run(Handler& video, const Edit& edit, int32_t key, int32_t wanted)
      : video_(video),
        position_(video.position),
        edit_(edit),
        key_(key),
        wanted_(wanted),
        baseFlags_(BaseFrameFlags(video)) {}

  Result<bool> Show(TickBudget budget) {
    constexpr int32_t kLongestVisibleRun = 100;
    budget_ = budget;
    firstInEdit_ = video_.rate > 0 ? SampleAtTrackTime(video_, std::max(edit_.start, video_.rangeStart)) : key_;
    const bool replays = video_.rate > 0 && key_ >= firstInEdit_ && wanted_ - key_ <= kLongestVisibleRun;
    hidden_ = wanted_ != key_ && !replays;
    if (const Error error = Decode(); Failed(error)) {
      visible_.TakeBack(video_);
      return error;
    }
    return drew_;
  }

  Error Hide() {
    hidden_ = true;
    showsLast_ = false;
    return Decode();
  }

 private:
  /// The sequence refuses a frame that needs an image buffer when it is not to have one, or not a new one.
  Error Decode() {
    for (;;) {
      const Error error = DecodeOnce();
      if (error != Error::kCodecBufferRefused) return error == Error::kCodecNothingToDraw ? Error::kNone : error;

      if (keepsBuffer_) {
        position_.pending = 0;
        mayKeepBuffer_ = false;
      } else if (!std::exchange(hidden_, true)) {
        baseFlags_ = 0;
      } else {
        return error;
      }
    }
  }

  Error DecodeOnce() {
    const int32_t held = hidden_ ? position_.pending : position_.shown;
    const bool continues = held >= key_ && held < wanted_ && video_.CanContinueFrom(held);
    const int32_t first = continues ? held + 1 : key_;
    keepsBuffer_ = hidden_ && continues;
    if (!hidden_ && first != wanted_) {
      TRY(ReadRun(first));
      visible_.Begin(video_);
    }

    for (int32_t sample = first;; ++sample) {
      SampleData data(video_);
      TRY(data.Read(sample));
      const bool overdue = sample != first && data.IsFromCache() && budget_.IsSpent();
      if (overdue && !IsWorthShowingInstead(sample)) return Error::kNone;

      const bool isLast = overdue || sample == wanted_;
      NoteOutcome(sample, isLast, TRY(DecodeSample(video_, sample, data, FlagsFor(sample, isLast))));
      if (isLast || (!data.IsFromCache() && budget_.IsSpent())) return Error::kNone;
      // Other tracks' reads must not starve meanwhile.
      media_handler::ServiceAtTime(video_.delegate, 0, nullptr, 0, nullptr);
    }
  }

  /// A run that goes onto the screen starts only once every frame of it has been read: one that cannot be read would
  /// otherwise leave the frames before it where the picture was.
  Error ReadRun(int32_t first) {
    for (int32_t sample = first; sample <= wanted_; ++sample) {
      SampleData data(video_);
      TRY(data.Read(sample));
    }
    return Error::kNone;
  }

  /// When time runs out, a frame on the way is better than none, if it lies ahead of the one on the screen.
  bool IsWorthShowingInstead(int32_t sample) const {
    const bool shownIsOnTheWay = position_.shown > key_ && position_.shown <= wanted_;
    return hidden_ && video_.rate > 0 && sample >= (shownIsOnTheWay ? position_.shown + 1 : firstInEdit_);
  }

  uint16_t FlagsFor(int32_t sample, bool isLast) const {
    uint16_t flags = baseFlags_;
    if (sample != key_ && video_.decoder.hidesDependentFrames) flags |= kCallerWantsImageBuffer;
    if (!hidden_) return flags | kCallerForbidsBuffer;

    flags |= kCallerWantsImageBuffer;
    if (keepsBuffer_) flags |= kCallerForbidsNewBuffer;
    if (!isLast) flags |= kCallerIsCatchingUp;
    if (!isLast || !showsLast_) flags |= kCallerDrawsBufferOnly;
    return flags;
  }

  void NoteOutcome(int32_t sample, bool isLast, uint16_t outFlags) {
    NoteDecoded(video_, edit_, sample);
    const bool shown = !hidden_ || (isLast && showsLast_);
    if (shown) {
      video_.NoteShown(sample);
      drew_ = true;
    }

    hidden_ = hidden_ || outFlags & kFrameUsedImageBuffer;
    position_.pending = hidden_ && !video_.HasDependants() ? sample : 0;
    keepsBuffer_ = hidden_ && mayKeepBuffer_;
    if (!hidden_) position_.needsBuffer = false;
  }

  Handler& video_;
  Position& position_;
  const Edit edit_;
  const int32_t key_;
  const int32_t wanted_;
  uint16_t baseFlags_;
  int32_t firstInEdit_ = 0;
  TickBudget budget_{TickBudget::kUnlimited};

  bool hidden_ = false;
  bool showsLast_ = true;
  bool keepsBuffer_ = false;  ///< The next frame builds on what the image buffer holds.
  bool mayKeepBuffer_ = true;
  bool drew_ = false;
  VisibleRun visible_;
};

Result<Run> RunTo(Handler& video, int32_t sample, TimeValue time) {
  const KeyFrames keys = TRY(KeyFramesAround(video, sample));
  const std::optional<Edit> edit = EditAt(video, time);
  if (!edit) return Error::kBadEditIndex;
  return Run(video, *edit, keys.atOrBefore, sample);
}

Error ShowKeyFrame(Handler& video, const Edit& edit, const SampleTimeRecord& key) {
  SampleData data(video);
  TRY(data.Read(key.sample));
  const TimeValue duration = media::RescaleTime(key.duration, video.mediaScale, video.movieScale);

  const bool direct =
      DecodeSample(video, key.sample, data, kCallerForbidsNewBuffer | kCallerForbidsBuffer, duration).error() ==
      Error::kNone;
  if (!direct) TRY(DecodeSample(video, key.sample, data, kCallerWantsImageBuffer, duration));
  video.position.shown = key.sample;
  video.position.pending = direct ? 0 : key.sample;
  NoteDecoded(video, edit, key.sample);
  return Error::kNone;
}

}  // namespace

void VisibleRun::Begin(const Handler& video) {
  if (kept_) return;
  const Placement& placement = video.placement;
  if (!placement.port) return;
  Rect area = placement.port->portRect;
  if (placement.clip) area = Intersection(area, (*placement.clip.Get())->bounds);
  kept_.emplace(placement.port, placement.device, area);
  shown_ = video.position.shown;
}

void VisibleRun::TakeBack(Handler& video) {
  if (!kept_) return;
  kept_->PutBack(video.placement.clip.Get());
  kept_.reset();
  // The frame that the world shows again. The codec holds another, so one that needs the frame before it must start
  // again from a key frame.
  video.position.shown = shown_;
}

Result<bool> DrawSample(Handler& video, int32_t sample, TimeValue time, int32_t ticks) {
  const bool mustArrive = video.rate == 0 && !video.Has(kPlayHintScrubbing);
  return TRY(RunTo(video, sample, time)).Show(TickBudget(mustArrive ? TickBudget::kUnlimited : ticks));
}

Error DecodeSampleHidden(Handler& video, int32_t sample, TimeValue time) {
  return TRY(RunTo(video, sample, time)).Hide();
}

bool ShowScrubFrame(Handler& video, TimeValue time) {
  const int32_t shown = video.position.shown;
  const int32_t sample = SampleAtTrackTime(video, time);
  if (sample == 0) return false;
  if (sample == shown || ShowFromBuffer(video, sample)) return true;

  const Result<KeyFrames> keys = KeyFramesAround(video, sample);
  if (!keys) return false;
  const bool wantsEarlier = sample == keys->atOrBefore || video.position.lastDecodedTime <= time;
  const int32_t chosen = wantsEarlier ? keys->atOrBefore : keys->next;
  if (const Result<KeyFrames> ofShown = KeyFramesAround(video, shown); ofShown && ofShown->atOrBefore == chosen) {
    return false;
  }

  const std::optional<Edit> edit = EditAt(video, time);
  const Result<SampleTimeRecord> key = ask::TimeOf(video, chosen);
  if (!edit || !key || key->time < edit->mediaTime || key->time - edit->mediaTime >= edit->mediaDuration) return false;
  return ShowFromBuffer(video, chosen) || !Failed(ShowKeyFrame(video, *edit, *key));
}

}  // namespace hvml::video_handler
