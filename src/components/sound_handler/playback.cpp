#include "components/sound_handler/playback.h"

#include "components/sound_handler/channel.h"
#include "components/sound_handler/chunk_buffers.h"
#include "components/sound_handler/levels.h"
#include "components/sound_handler/player.h"
#include "components/sound_handler/schedule.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"
#include "media/time/callbacks.h"
#include "media/time/rescale.h"

namespace hvml::sound_handler {
namespace {

constexpr int32_t kLeastMillisecondsAhead = 2100;
constexpr TimeScale kMillisecondsPerSecond = 1000;

// In seconds: how much a preroll queues, and how much of that it reads before the movie starts.
constexpr Fixed kPrerollSpan = 0x21000;
constexpr Fixed kPrerollLead = 0xF000;

PlayTime Now(const Handler& sound) { return sound.AlongPlay(MovieTime(sound)); }

void UpdateScheduleAmount(Handler& sound, Fixed speed) {
  Schedule& schedule = sound.schedule;
  if (std::exchange(schedule.aheadTimeIsStale, false)) {
    int32_t milliseconds = kLeastMillisecondsAhead;
    media_handler::GetScheduleAheadTime(sound.self, &milliseconds);
    schedule.aheadTime =
        Saturate<int32_t>(media::RescaleWideTime(milliseconds, kMillisecondsPerSecond, sound.movieScale));
  }
  schedule.amount = math::MultiplyFixed(schedule.aheadTime, speed != 0 ? speed : kFixedOne);
}

Error UpdatePlaybackRange(Handler& sound) {
  if (!sound.track) return Error::kNone;
  int32_t start = 0;
  int32_t duration = 0;
  GetMediaPlaybackRange.KeepingError(sound.media, &start, &duration);
  const int32_t end = Saturate<int32_t>(int64_t{start} + duration);
  if (duration == 0) start = kNoTime;

  // Backwards, all queued times count from the end.
  const bool endMatters = end < sound.rangeEnd || (end != sound.rangeEnd && !sound.forward);
  if (start != sound.rangeStart || endMatters) StopPlaying(sound);
  sound.rangeStart = start;
  sound.rangeEnd = end;
  if (!sound.HasRange()) GiveUpChannel(sound);
  return Error::kNone;
}

/// The handler gets to work as far ahead of its range as it schedules.
bool IsInActiveWindow(const Handler& sound, int64_t time) {
  const int64_t lead = sound.schedule.amount;
  return time >= sound.rangeStart - (sound.forward ? lead : 0) && time <= sound.rangeEnd + (sound.forward ? 0 : lead);
}

bool TrackPlaysWithin(const Handler& sound, int32_t time, int32_t span) {
  const int64_t start = sound.forward ? time : std::max<int64_t>(int64_t{time} - span, 0);
  const int64_t end = sound.forward ? std::min<int64_t>(int64_t{time} + span, sound.rangeEnd) : time;
  return TrackIsActiveAt.KeepingError(sound.track, 0, Saturate<int32_t>(start), Saturate<int32_t>(end - start));
}

Error Preroll(Handler& sound, int32_t time, Fixed rate) {
  if (!sound.HasRange() || sound.levels.volume < 1) {
    GiveUpChannel(sound);
    return Error::kNone;
  }
  StopPlaying(sound);
  sound.forward = rate >= 0;
  UpdateScheduleAmount(sound, SpeedOf(rate));
  if (!sound.startCallback) {
    sound.startCallback = MakeTimeCallback.KeepingError(sound.timeBase, kCallbackAtTime | kCallbackInterrupt);
  }
  TRY(OpenChannel(sound));

  const int32_t second = math::MultiplyFixed(sound.movieScale, SpeedOf(rate));
  const int32_t span = math::MultiplyFixed(second, kPrerollSpan);
  const int64_t lead = math::MultiplyFixed(second, kPrerollLead);
  if (!TrackPlaysWithin(sound, time, span)) return Error::kNone;

  sound.prerollStart = std::clamp(time, sound.rangeStart, sound.rangeEnd);
  sound.prerollEnd = Saturate<int32_t>(sound.forward ? time + lead : time - lead);
  return ScheduleRuns(sound, *sound.prerollStart, span);
}

/// Of a movie that goes, or is set going. Among the callbacks of an instant, such as those that tell movies on one base
/// that it goes, jumps or turns, the sound starts with that of the others, which the sound manager starts together:
/// left to each movie's next service, the first movie's would fill the device before the second's came.
void GoOnFromNow(Handler& sound) {
  SetPlaybackTime(sound, TimeOfInstant(sound), sound.forward ? +sound.speed : -sound.speed);
  FlushPlayback(sound);
  StartDueRun(sound, sound.AlongPlay(TimeOfInstant(sound)));
}

/// The start that was prepared while the movie was still is no longer due, nor is what its preroll read.
void DropStartAtRest(Handler& sound) {
  sound.prerolled = false;
  if (sound.restingRate) sound.droppedStart = DroppedStart{.rate = *sound.restingRate};
}

/// Prepares it again at the new time, so that sound that was to start together with others when the movie goes on still
/// does. Only once the time has settled, at the second service that finds the movie where the one before left it: a
/// host that moves a still movie again and again, as one that scrubs does, has no sound read for each move.
void PrepareDroppedStart(Handler& sound, int32_t time) {
  std::optional<DroppedStart>& dropped = sound.droppedStart;
  if (!dropped || std::exchange(dropped->seenAt, time) != time) return;
  const Fixed rate = dropped->rate;
  dropped.reset();
  SetPlaybackTime(sound, MovieTime(sound), rate);
  FlushPlayback(sound);
}

/// Answers what went wrong with the sound's data: what the schedule met, what the channel refused, or the read of the
/// sound that is due.
Error KeepPlaying(Handler& sound) {
  sound.prerolled = false;
  media_handler::ServiceAtTime(sound.delegate, 0, nullptr, 0, nullptr);
  // Before the runs that have ended are dropped: a run whose data could not be read is never played.
  if (const std::optional<Error> outcome = OutcomeOfDueReads(sound, Now(sound))) sound.readResult = *outcome;
  StartDueRun(sound, Now(sound));
  const Error scheduling = TopUpSchedule(sound, Now(sound));
  if (Failed(scheduling)) sound.lastResult = scheduling;
  StartDueRun(sound, Now(sound));
  ArmNextRun(sound);
  if (Failed(scheduling)) return scheduling;
  return Failed(sound.playResult) ? sound.playResult.load() : sound.readResult;
}

}  // namespace

Error AdoptTrackState(Handler& sound, const TrackStateRecord* state) {
  if (!state) return Error::kBadParameter;
  sound.movie = state->movie;
  sound.track = state->track;
  sound.media = state->media;
  sound.movieScale = state->movieTimeScale;
  sound.mediaScale = state->mediaTimeScale;
  sound.rangeEnd = state->trackDuration;
  sound.timeBase = state->timeBase;
  sound.speed = SpeedOf(state->movieRate);
  sound.forward = state->movieRate >= 0;
  sound.inputTypes.SetMap(state->inputMap);
  sound.levels.volumeScale = kUnitVolumeScale;
  SetVolume(sound, state->volume);

  sound.schedule.aheadTimeIsStale = true;
  UpdateScheduleAmount(sound, kFixedOne);
  return media_handler::AdoptTrackState(sound.delegate, state);
}

Error PrepareForMovie(Handler& sound, int32_t /*start*/, int32_t /*end*/) { return UpdatePlaybackRange(sound); }

Error SetMediaTimeScale(Handler& sound, int32_t scale) {
  sound.mediaScale = scale;
  return UpdatePlaybackRange(sound);
}

Error SetMovieTimeScale(Handler& sound, int32_t scale) {
  // What is queued is timed in the old scale.
  if (scale != sound.movieScale) StopPlaying(sound);
  sound.movieScale = scale;
  sound.schedule.aheadTimeIsStale = true;
  UpdateScheduleAmount(sound, sound.speed);
  return UpdatePlaybackRange(sound);
}

Error TrackEdited(Handler& sound, int32_t start, int32_t duration) {
  media_handler::TrackEdited(sound.delegate, start, duration);
  return UpdatePlaybackRange(sound);
}

Error SetActive(Handler& sound, bool active) {
  media_handler::SetActive(sound.delegate, active);
  if (!active) GiveUpChannel(sound);
  return UpdatePlaybackRange(sound);
}

Error SetPlaybackTime(Handler& sound, int32_t time, Fixed rate) {
  sound.prerollStart.reset();
  sound.prerollRate = rate;
  sound.droppedStart.reset();
  sound.readResult = sound.playResult = Error::kNone;
  const Error outcome = Preroll(sound, time, rate);
  sound.prerolled = !Failed(outcome);
  return outcome;
}

Error FlushPlayback(Handler& sound) {
  if (sound.HasRange() && sound.channel) {
    if (sound.prerollEnd) FinishReadsBefore(sound, sound.AlongPlay(*sound.prerollEnd));
    if (sound.prerollStart && sound.startCallback && sound.speed == 0) {
      ArmNextRun(sound);
      sound.armedFromRest = true;
      sound.restingRate = sound.prerollRate;
    } else {
      PrimeChannel(sound, 1);
    }
  }
  sound.prerollEnd.reset();
  return Error::kNone;
}

Error ResetPlayback(Handler& sound) {
  const bool mayHaveWrapped = sound.Loops() && sound.forward && sound.speed != 0;
  if (const std::optional<PlayTime> end = mayHaveWrapped ? BeginNextRound(sound) : std::nullopt) {
    sound.schedule.loopEnd = 0;
    sound.schedule.queuedEnd = *end;
    StartDueRun(sound, Now(sound));
    return Error::kNone;
  }
  // The sound that was due is no longer.
  StopPlaying(sound);
  sound.readResult = sound.playResult = Error::kNone;
  if (sound.speed != 0) {
    GoOnFromNow(sound);
  } else {
    DropStartAtRest(sound);
  }
  return Error::kNone;
}

Error SetRate(Handler& sound, Fixed rate) {
  const Fixed speed = SpeedOf(rate);
  // At rest already, it keeps the start that it has armed, such as that of a movie prepared while its master is still.
  if (speed == 0 && sound.speed == 0) return Error::kNone;
  const bool wasForward = sound.forward;
  const bool stops = speed == 0 || sound.forward != (rate >= 0);
  if (stops) StopPlaying(sound);
  const Fixed before = sound.speed.exchange(speed);
  if (stops) sound.forward = rate >= 0;
  if (speed != before) ChangeSpeedOfPlayingRun(sound, speed);

  UpdateScheduleAmount(sound, speed);
  if (speed != 0) {
    sound.restingRate.reset();
    sound.droppedStart.reset();
  }
  // A movie that turns round plays other sound from then on: as it goes, or from rest the other way than it was
  // prepared to go on, whose start the turn has dropped. Like a start that was not prepared, it goes on among the
  // callbacks that tell the movies on its base, so that it starts with theirs.
  const bool turns = stops && speed != 0;
  if ((before == 0 && speed != 0 && !sound.prerolled) || turns) GoOnFromNow(sound);
  // Paused, it is prepared to go on as it went: the start is armed at once, so that every sound that follows the same
  // time base begins with the others on the frame at which the base goes on.
  if (speed == 0 && before != 0) {
    SetPlaybackTime(sound, MovieTime(sound), wasForward ? +before : -before);
    FlushPlayback(sound);
  }
  return Error::kNone;
}

Error ServiceAtTime(Handler& sound, uint32_t /*flags*/, uint32_t* answers, int32_t time, const TimeRecord*) {
  Deliver(answers, 0);
  sound.lastServiceTime = time;
  if (!sound.HasRange()) return Error::kNone;
  ReclaimBuffers(sound);

  const bool channelWanted = sound.shared->channelWanted;
  if (sound.levels.volume <= 0 || sound.speed == 0 || !IsInActiveWindow(sound, time)) {
    if (channelWanted && sound.channel) {
      GiveUpChannel(sound);
    } else if (sound.speed == 0) {
      PrepareDroppedStart(sound, time);
    }
    return Error::kNone;
  }
  if (!sound.channel && !channelWanted) OpenChannel(sound);
  return sound.channel ? KeepPlaying(sound) : Error::kNone;
}

Error GetScheduleAheadTime(const Handler& sound, int32_t* milliseconds) {
  int32_t wanted = 0;
  const Error error = media_handler::GetScheduleAheadTime(sound.delegate, &wanted);
  Deliver(milliseconds, std::max(wanted, kLeastMillisecondsAhead));
  return error;
}

Error GetStatus(const Handler& sound, int32_t* status) {
  Deliver(status, Widen(sound.Status()));
  return Error::kNone;
}

Error GetSoundLevel(const Handler& sound, int32_t* level) {
  Deliver(level, Failed(sound.Status()) ? sound.lastServiceTime : kNoTime);
  return Error::kNone;
}

}  // namespace hvml::sound_handler
