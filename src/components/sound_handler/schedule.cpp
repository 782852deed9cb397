/*
 * Turns a span of track time into queued runs. ScheduleRuns makes a Walk for one call, which finds
 * the edit at its time, sets the schedule's cursor on a chunk of it, and queues chunk after chunk
 * until the goal or the edit's end is reached. The cursor and the ends reached stay in the
 * handler's schedule, so the next call goes on where this one stopped. TopUpSchedule works out how
 * much is wanted, and StopPlaying clears that state.
 */
#include "components/sound_handler/schedule.h"

#include "components/sound_handler/chunk_buffers.h"
#include "components/sound_handler/player.h"
#include "hvml/media.h"
#include "hvml/tracks.h"
#include "support/wide.h"

namespace hvml::sound_handler {
namespace {

/// Times and counts come out of the file, so no sum of them is trusted to fit.
int32_t Sum(int64_t a, int64_t b) { return Saturate<int32_t>(a + b); }
int32_t Difference(int64_t a, int64_t b) { return Saturate<int32_t>(a - b); }

struct Edit {
  int32_t start;
  int32_t end;
  int32_t mediaTime;
  int32_t mediaDuration;
  Fixed rate;

  bool IsEmpty() const { return mediaTime == kNoTime; }
};

Result<Edit> EditAt(const Handler& sound, int32_t time) {
  Edit edit = {};
  int32_t duration = 0;
  TRY(GetTrackEditInfo.KeepingError(sound.track, TrackTimeToEditIndex.KeepingError(sound.track, time), &edit.start,
                                    &duration, &edit.mediaTime, &edit.mediaDuration, &edit.rate));
  edit.end = Sum(edit.start, duration);
  // An edit that does not end after the time would keep the walk where it is, and FindEditForwards
  // would not get past it.
  if (edit.end <= time) return Error::kTimeOutsideTrack;
  // ToTrackSpan divides by the rate, so it must not be 0.
  if (edit.rate <= 0) edit.rate = kFixedOne;
  return edit;
}

// A track span of 600 with a movie scale of 600, a media scale of 22050 and a rate of 2.0 gives
// 44100 frames; ToTrackSpan takes these back to 600.
int32_t ToFrames(const Handler& sound, int32_t trackSpan, Fixed editRate) {
  return math::Div64By32(math::Mul64ByFixed(int64_t{trackSpan} * sound.mediaScale, editRate), sound.movieScale);
}

int32_t ToTrackSpan(const Handler& sound, int32_t frames, Fixed editRate) {
  return math::MulDivVia64(math::MulDivVia64(frames, sound.movieScale, sound.mediaScale), kFixedOne, editRate);
}

// The frames left are the edit's media duration less those before `time` and those beyond the
// range. An edit from 0 to 600 at normal rate over 44100 frames, with scales of 600 and 44100,
// entered at 150 with the range ending at 450, keeps 44100 - 11025 - 11025 = 22050.
Result<EditCursor> EnterForwards(const Handler& sound, const Edit& edit, int32_t time) {
  const int32_t end = std::min(edit.end, sound.rangeEnd);
  const int32_t before = ToFrames(sound, Difference(time, edit.start), edit.rate);
  const int32_t beyond = ToFrames(sound, Difference(edit.end, end), edit.rate);
  const int32_t sample = TRY(ask::SampleAt(sound, Sum(edit.mediaTime, before))).sample;
  const ChunkRecord chunk = TRY(ask::ChunkOf(sound, sample));
  return EditCursor{.start = edit.start,
                    .limit = end,
                    .mediaTime = edit.mediaTime,
                    .rate = edit.rate,
                    .framesLeft = Difference(edit.mediaDuration, int64_t{before} + beyond),
                    .chunk = chunk.chunk,
                    .framesPassed = sample - chunk.firstSample};
}

// Here framesPassed counts from the chunk's end. If the first frame to play is 180, in a chunk of
// 100 frames that starts at 101, then 100 - (180 - 101 + 1) = 20 frames are passed. The position
// itself is exclusive, hence the lookup one below it.
Result<EditCursor> EnterBackwards(const Handler& sound, const Edit& edit, int32_t time) {
  const int32_t start = std::max(edit.start, sound.rangeStart);
  const int32_t before = Difference(edit.mediaDuration, ToFrames(sound, Difference(edit.end, time), edit.rate));
  const int32_t beyond = ToFrames(sound, Difference(start, edit.start), edit.rate);

  // Rounding may take an edit a little past the media's end.
  const int32_t mediaEnd = GetMediaDuration.KeepingError(sound.media);
  const int32_t position = std::min(Sum(edit.mediaTime, std::max(before, 1)), mediaEnd);
  SampleTimeRecord last;
  TRY(media_handler::LookupTime(sound.delegate, Difference(position, 1), &last));
  const ChunkRecord chunk = TRY(ask::ChunkOf(sound, last.sample));
  return EditCursor{.start = edit.start,
                    .limit = start,
                    .mediaTime = edit.mediaTime,
                    .rate = edit.rate,
                    .framesLeft = Difference(position, int64_t{edit.mediaTime} + beyond),
                    .chunk = chunk.chunk,
                    .framesPassed = chunk.samplesPerChunk - (last.sample - chunk.firstSample + 1)};
}

/// One call's advance of the schedule, in track time.
class Walk {
 public:
  Walk(Handler& sound, int32_t time) : sound_(sound), schedule_(sound.schedule), time_(time) {}

  Error Forwards(int32_t amount) {
    goal_ = Sum(time_, amount);
    // A loopEnd other than 0 means that the next round has been begun, and the walk goes on from
    // there. With a loop from 0, an amount of 300 and loopEnd at 120, it queues from 120 towards
    // 300.
    if (schedule_.loopEnd != 0) {
      if (time_ <= schedule_.loopEnd) return Error::kNone;
      Wrap(schedule_.loopEnd, std::min(Sum(LoopStart(), amount), sound_.rangeEnd));
      if (goal_ <= time_) return Error::kNone;
    }
    if (!schedule_.cursor) TRY(FindEditForwards());
    return QueueChunks();
  }

  Error Backwards(int32_t amount) {
    goal_ = Difference(time_, amount);
    if (!schedule_.cursor) TRY(FindEditBackwards());
    return QueueChunks();
  }

 private:
  int32_t LoopStart() const { return GetTimeBaseStartTime.KeepingError(sound_.timeBase, sound_.movieScale, nullptr); }

  /// Goes on in the loop's next round, all of whose data is due by the goal of this one.
  void Wrap(int32_t time, int32_t goal) {
    // Keeps the old goal before it is replaced. From here on wrapDue_ also marks the walk as
    // wrapped, which makes Reach move loopEnd instead of queuedEnd.
    wrapDue_ = goal_;
    time_ = time;
    goal_ = goal;
  }

  void Reach(int32_t time) {
    time_ = time;
    (wrapDue_ ? schedule_.loopEnd : schedule_.queuedEnd) = sound_.AlongPlay(time);
  }

  Error FindEditForwards() {
    if (time_ < Difference(sound_.rangeStart, schedule_.amount)) return Error::kNone;
    if (time_ >= sound_.rangeEnd) {
      if (!sound_.Loops()) return Error::kNone;
      const int32_t start = LoopStart();
      // The first chunk or empty edit that takes up any time meets this goal, so one call queues
      // little of the new round, and later ones go on from loopEnd.
      Wrap(start, Sum(start, 1));
    }
    while (time_ < std::min(goal_, sound_.rangeEnd)) {
      const Edit edit = TRY(EditAt(sound_, time_));
      if (!edit.IsEmpty()) return Enter(EnterForwards(sound_, edit, time_));
      Reach(edit.end);
    }
    return Error::kNone;
  }

  Error FindEditBackwards() {
    if (time_ <= sound_.rangeStart || time_ > sound_.rangeEnd) return Error::kNone;
    // An edit's end is not part of it, so the edit to play backwards from time_ is the one that
    // holds time_ - 1.
    const Edit edit = TRY(EditAt(sound_, time_ - 1));
    if (!edit.IsEmpty()) return Enter(EnterBackwards(sound_, edit, time_));
    Reach(edit.start);
    return Error::kNone;
  }

  Error Enter(const Result<EditCursor>& cursor) {
    if (cursor) schedule_.cursor = *cursor;
    return cursor.error();
  }

  void LeaveEdit() {
    Reach(schedule_.cursor->limit);
    schedule_.cursor.reset();
  }

  Error QueueChunks() {
    while (schedule_.cursor) {
      const Result<ChunkRecord> chunk = ask::Chunk(sound_, schedule_.cursor->chunk);
      // A chunk that cannot be looked up ends the edit as if it had been played, so the schedule
      // moves on rather than failing.
      if (!chunk || schedule_.cursor->framesLeft <= 0) {
        LeaveEdit();
        break;
      }
      TRY(QueueChunk(*schedule_.cursor, *chunk));
      if (sound_.forward ? time_ >= goal_ : time_ <= goal_) break;
    }
    return Error::kNone;
  }

  /// The track time that is reached when `count` more frames of the cursor's chunk have played.
  Result<int32_t> TimeAfter(const EditCursor& cursor, const ChunkRecord& chunk, int32_t count) const {
    // The last frames end exactly at the limit, so rounding leaves no gap before the next edit.
    // The other answers are held to time_, so the schedule cannot run back.
    if (count == cursor.framesLeft) return cursor.limit;
    if (!sound_.forward)
      return std::min(Sum(cursor.limit, ToTrackSpan(sound_, cursor.framesLeft - count, cursor.rate)), time_);
    const int32_t last = TRY(ask::StartOf(sound_, Sum(chunk.firstSample, cursor.framesPassed + count - 1)));
    return std::max(Sum(cursor.start, ToTrackSpan(sound_, Difference(last, cursor.mediaTime), cursor.rate)), time_);
  }

  Error QueueChunk(EditCursor& cursor, const ChunkRecord& chunk) {
    // QueueChunks has checked that framesLeft is above 0; std::clamp needs an upper bound that is
    // not below the lower one.
    const int32_t count = std::clamp(chunk.samplesPerChunk - cursor.framesPassed, 0, cursor.framesLeft);
    const int32_t end = TRY(TimeAfter(cursor, chunk, count));
    const Handle buffer = TRY(BorrowChunk(sound_, chunk.chunk, wrapDue_.value_or(time_)));

    // Backwards, the frames of a last, partial packet are not in the buffer to be passed.
    const int32_t missing = sound_.forward ? 0 : Difference(chunk.samplesPerChunk, HeaderOf(buffer).frameCount);
    // If a chunk states 100 frames and its buffer holds 96, 4 are missing, so 10 passed frames
    // become 6, and 2 become 0. A failure calls for no release here, since the loan has gone over
    // with the call.
    TRY(Enqueue(sound_, {.buffer = buffer,
                         .start = sound_.AlongPlay(time_),
                         .end = sound_.AlongPlay(end),
                         .editRate = cursor.rate,
                         .firstFrame = std::max(Difference(cursor.framesPassed, missing), 0),
                         .frameCount = count,
                         .afterWrap = wrapDue_.has_value()}));

    // The cursor moves once Enqueue has succeeded, so a failure above leaves it on this chunk.
    Reach(end);
    cursor.framesLeft -= count;
    cursor.framesPassed = 0;
    cursor.chunk += sound_.forward ? 1 : -1;
    if (cursor.framesLeft == 0) LeaveEdit();
    return Error::kNone;
  }

  Handler& sound_;
  Schedule& schedule_;
  int32_t time_;
  int32_t goal_ = 0;
  std::optional<int32_t> wrapDue_;
};

}  // namespace

Error ScheduleRuns(Handler& sound, int32_t time, int32_t amount) {
  if (amount <= 0) return Error::kNone;
  Walk walk(sound, time);
  return sound.forward ? walk.Forwards(amount) : walk.Backwards(amount);
}

Error TopUpSchedule(Handler& sound, PlayTime now) {
  Schedule& schedule = sound.schedule;
  // Play has overtaken the queue, so the cursor lies in the past and the edit has to be found
  // anew.
  if (now > schedule.queuedEnd) {
    schedule.cursor.reset();
    schedule.queuedEnd = now;
  }
  // With an amount of 600, queuedEnd at 1400 and now at 1000, 400 are queued and 200 more are
  // asked for.
  const int32_t queued = Difference(schedule.queuedEnd, now);
  return ScheduleRuns(sound, sound.AlongPlay(schedule.queuedEnd), Difference(schedule.amount, queued));
}

void StopPlaying(Handler& sound) {
  // The channel has to be silent before the buffers it plays from are reclaimed.
  DropAllRuns(sound);
  ReclaimBuffers(sound);
  sound.schedule.cursor.reset();
  sound.schedule.queuedEnd = 0;
  sound.schedule.loopEnd = 0;
}

}  // namespace hvml::sound_handler
