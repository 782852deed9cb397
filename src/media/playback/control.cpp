/*
 * Starts, stops and moves movies, and keeps their media handlers in step with the time base. Rate
 * and time changes go to the time base first and are then passed to the enabled tracks by
 * FollowRate and FollowJump; changes made elsewhere arrive through two callbacks that lead to the
 * same functions. Those functions arm their callback again, so a caller disarms it before making a
 * change of its own. The prerolled rate and time in the movie record let a start skip preparation
 * that has already been done.
 */
#include "media/playback/control.h"

#include "hvml/media_handlers.h"
#include "hvml/resources.h"
#include "media/layout/layout.h"
#include "media/layout/offscreen.h"
#include "media/playback/redraw.h"
#include "media/records/movies.h"
#include "media/time/callbacks.h"
#include "media/time/time_bases.h"

namespace hvml::media {
namespace {

constexpr Fixed kSmallestRate = 1;

/// Answers the first error.
template <typename HandlerCall, typename... Arguments>
Error TellEnabledTracks(Movie movie, HandlerCall call, Arguments... arguments) {
  return VisitTracks(movie, [&](Track track) {
    return (*track)->IsEnabled() ? TellHandler(track, call, arguments...) : Error::kNone;
  });
}

// A movie has no callbacks until it has a media.

void Disarm(TimeCallback callback) {
  if (callback) CancelTimeCallback(callback);
}

void Arm(TimeCallback callback, TimeCallbackRoutine* routine, Movie movie) {
  if (callback) ScheduleTimeCallback(callback, routine, ToWords(movie), kTriggerRateChange, 0, 0);
}

// Declared ahead because each of these routines and the function that it calls refer to one
// another: the function arms the routine for the next change.
void OnRateChange(TimeCallback callback, Word movie);
void OnTimeJump(TimeCallback callback, Word movie);

void FollowRate(Movie movie) {
  MovieRecord& record = **movie;
  // Armed first, so that a change which a handler or another thread makes meanwhile is not missed.
  Arm(record.rateCallback, OnRateChange, movie);
  record.rate = GetTimeBaseRate(record.timeBase);
  const Fixed effectiveRate = GetTimeBaseEffectiveRate(record.timeBase);
  // The sign is compared with the stored effective rate, so this has to come before the new one is
  // stored.
  NoteMovieRateSignChange(movie, effectiveRate);
  record.effectiveRate = effectiveRate;
  TellEnabledTracks(movie, media_handler::SetRate, effectiveRate);
}

void FollowJump(Movie movie) {
  Arm((*movie)->jumpCallback, OnTimeJump, movie);
  TellEnabledTracks(movie, media_handler::ResetPlayback);
}

void OnRateChange(TimeCallback, Word movie) { FollowRate(FromWords<Movie>(movie)); }

void OnTimeJump(TimeCallback, Word refCon) {
  const Movie movie = FromWords<Movie>(refCon);
  (*movie)->needsRedraw = true;
  FollowJump(movie);
}

// After true the callback is no longer armed, and the caller has to see that it is armed again.
bool TakeIfWaiting(TimeCallback callback) {
  if (!callback || !TimeCallbackIsWaiting(callback)) return false;
  Disarm(callback);
  return true;
}

bool RateHasChanged(Movie movie) {
  const MovieRecord& record = **movie;
  return GetTimeBaseRate(record.timeBase) != record.rate ||
         GetTimeBaseEffectiveRate(record.timeBase) != record.effectiveRate;
}

/// The handlers are about to be told the time afresh. A jump or a rate change that still waits for the movie task, such
/// as those that a sound track's clock announces when the movie takes it, would only stop again what they start, even
/// when the rate has stayed the same. So a rate that did change is passed on now, before they are prepared; a rate that
/// did not is dropped, and so is a jump, which leaves only the movie to be redrawn.
void SpendWaitingNotices(Movie movie) {
  if (TakeIfWaiting((*movie)->rateCallback)) {
    if (RateHasChanged(movie)) {
      // FollowRate arms the callback itself, so only the other branch does so by hand.
      FollowRate(movie);
    } else {
      Arm((*movie)->rateCallback, OnRateChange, movie);
    }
  }
  if (TakeIfWaiting((*movie)->jumpCallback)) {
    Arm((*movie)->jumpCallback, OnTimeJump, movie);
    (*movie)->needsRedraw = true;
  }
}

/// Hosts that carry these resources start movies without ever activating them.
bool HostExpectsActivation() { return CountResourcesOfTypeInChain("XCOD"_cc) > 0; }

void PrepareToStart(Movie movie, Fixed rate) {
  MovieRecord& record = **movie;
  // A preroll at this very rate has already prepared the handlers. It serves one start only, as
  // the rate is cleared below in either case.
  if (record.prerolledRate != rate) {
    if (!record.active && HostExpectsActivation()) SetMovieActive(movie, true);
    SetMediaError(PrerollMovie(movie, GetMovieTime(movie, nullptr), rate));
  }
  record.prerolledRate = 0;
}

Error PrepareTrack(Track track, TimeValue time, Fixed rate) {
  if (!(*track)->IsEnabled()) return Error::kNone;
  // The matrix and the clip must reach the handler before it is asked to prepare for the time.
  if ((*track)->matrixChanged) SendTrackMatrix(track);
  if (MovieOf(track).needsRedraw) SendTrackClip(track, (*track)->displayRegion);
  return TellHandler(track, media_handler::SetPlaybackTime, time, rate);
}

void DropLayout(Movie movie) {
  MovieRecord& record = **movie;
  record.needsRedraw = true;
  record.boundsRegion.Reset();
  record.segmentRegion.Reset();
  record.displayBoundsRegion.Reset();
  record.compositionRegion.Reset();
  // GetMovieStatus takes a planned offscreen without a world for a lack of memory, so the plan is
  // dropped along with the world.
  record.offscreenPlanned = false;
  DisposeMovieOffscreen(movie, true);
}

// Answers kNone for a track without media, for a media being disposed and for a handler that fails
// the question.
ComponentInstance ClockOf(Track track) {
  const Media media = (*track)->media;
  ComponentInstance clock = ComponentId::kNone;
  if (!media || (*media)->disposing) return clock;
  return Failed(AskHandler(media, media_handler::GetSoundClock, &clock)) ? ComponentId::kNone : clock;
}

}  // namespace

void SetMovieActive(Movie movie, bool active) {
  // Handlers hear only of real changes. On the way to inactive, the preroll and the layout are
  // dropped before they are told.
  if (std::exchange((*movie)->active, active) == active) return;
  if (!active) {
    (*movie)->prerolledRate = 0;
    DropLayout(movie);
  }
  TellEnabledTracks(movie, media_handler::SetActive, active);
}

Error PrepareMovieForTime(Movie movie, TimeValue time, Fixed rate) {
  MovieRecord& record = **movie;
  if (rate == 0) rate = record.header.preferredRate;
  // Notices are spent before the layout and the handlers are prepared; one that arrived later
  // would stop what is started here.
  SpendWaitingNotices(movie);
  UpdateMovieLayout(movie, time);
  const Error outcome = VisitTracks(movie, [=](Track track) { return PrepareTrack(track, time, rate); });
  TellEnabledTracks(movie, media_handler::FlushPlayback);
  // Recorded even when a track reported an error, so PrepareToStart does not prepare again for the
  // same rate.
  record.prerolledRate = rate;
  record.prerolledTime = time;
  return outcome;
}

Error PrerollMovie(Movie movie, TimeValue time, Fixed rate) {
  // The smallest rate stands for the preferred one, which PrepareMovieForTime puts in place of 0.
  return PrepareMovieForTime(movie, time, rate == kSmallestRate ? 0 : rate);
}

void StartMovie(Movie movie) {
  SetMovieActive(movie, true);
  // The rate 0 means the preferred rate here, so the call below finds the movie prerolled at its
  // own rate and does not prepare it twice.
  SetMediaError(PrepareMovieForTime(movie, GetMovieTime(movie, nullptr), 0));
  SetMovieRate(movie, (*movie)->header.preferredRate);
}

void SetMovieRate(Movie movie, Fixed rate) {
  MovieRecord& record = **movie;
  // The base's rate may have changed since the last movie task told the movie of it.
  if (rate == record.rate && rate == GetTimeBaseRate(record.timeBase)) return;
  if (record.rate == 0 && rate != 0) PrepareToStart(movie, rate);
  // Disarmed so that the movie's own change does not come back as a notice; FollowRate arms it
  // again.
  Disarm(record.rateCallback);
  SetTimeBaseRate(record.timeBase, rate);
  FollowRate(movie);
}

bool IsMovieDone(Movie movie) {
  const TimeBaseStatus status = GetTimeBaseStatus((*movie)->timeBase, nullptr);
  // A movie that plays backwards is done at its start. At rate 0 it counts as playing forwards.
  return status == ((*movie)->rate < 0 ? TimeBaseStatus::kPinnedAtStart : TimeBaseStatus::kPinnedAtStop);
}

TimeValue GetMovieTime(Movie movie, TimeRecord* time) {
  return ReadTimeBaseTime((*movie)->timeBase, (*movie)->header.timeScale, time);
}

void SetMovieTime(Movie movie, const TimeRecord* time) {
  MovieRecord& record = **movie;
  if (!time) return;
  Disarm(record.jumpCallback);
  const TimeValue before = GetMovieTime(movie, nullptr);
  if (record.prerolledTime != before) record.prerolledRate = 0;

  SetTimeBaseTime(record.timeBase, time);
  // The layout knows when it ends only in the direction of play.
  const TimeValue after = GetMovieTime(movie, nullptr);
  // Playing forwards, a jump from 500 to 200 asks for a redraw, and one from 200 to 500 leaves it
  // to the layout's known end. Playing backwards, it is the other way round.
  if (record.effectiveRate < 0 ? after > before : after < before) record.needsRedraw = true;
  FollowJump(movie);
}

void SetMovieTimeValue(Movie movie, TimeValue time) {
  const TimeRecord record = {time, (*movie)->header.timeScale, (*movie)->timeBase};
  SetMovieTime(movie, &record);
}

void GoToMovieStart(Movie movie) {
  // The start of the time base is that of the active segment when there is one, so this need not
  // be time 0.
  SetMovieTimeValue(movie, GetTimeBaseStartTime((*movie)->timeBase, (*movie)->header.timeScale, nullptr));
}

void GoToMovieEnd(Movie movie) {
  SetMovieTimeValue(movie, GetTimeBaseStopTime((*movie)->timeBase, (*movie)->header.timeScale, nullptr));
}

TimeBase AttachMovieTimeCallbacks(Movie movie) {
  MovieRecord& record = **movie;
  // The rate callback tells whether the movie is attached, so repeated calls only answer the time
  // base. The effective rate is read first, to give later sign comparisons a true starting point.
  if (!record.rateCallback) {
    record.effectiveRate = GetTimeBaseEffectiveRate(record.timeBase);
    record.rateCallback = MakeTimeCallback(record.timeBase, kCallbackAtRate);
    if (!record.jumpCallback) record.jumpCallback = MakeTimeCallback(record.timeBase, kCallbackAtTimeJump);
    Arm(record.rateCallback, OnRateChange, movie);
    Arm(record.jumpCallback, OnTimeJump, movie);
  }
  return record.timeBase;
}

void DetachMovieTimeCallbacks(Movie movie) {
  for (TimeCallback* callback : {&(*movie)->rateCallback, &(*movie)->jumpCallback}) {
    // The fields become null, which Arm, Disarm and TakeIfWaiting pass over, and the movie can be
    // attached again.
    if (*callback) DisposeTimeCallback(std::exchange(*callback, nullptr));
  }
}

void NoteMovieRateSignChange(Movie movie, Fixed effectiveRate) {
  // Zero counts as forwards: going from 0 to a positive rate changes nothing, going from 0 to a
  // negative one asks for a redraw.
  if ((effectiveRate < 0) != ((*movie)->effectiveRate < 0)) (*movie)->needsRedraw = true;
}

void ChooseMovieMasterClock(Movie movie, Word) {
  MovieRecord& record = **movie;
  // The first track in the list that offers a clock wins, whether or not it is enabled.
  for (const Track track : record.tracks) {
    if (const ComponentInstance clock = ClockOf(track); clock != ComponentId::kNone) {
      SetMediaError(SetTimeBaseMasterClock(record.timeBase, clock, nullptr));
      record.clockTrack = track;
      return;
    }
  }
  // The base's clock is reset only if a track had supplied it; a master clock set by other means
  // is left alone.
  if (std::exchange(record.clockTrack, nullptr)) {
    SetMediaError(SetTimeBaseMasterClock(record.timeBase, ComponentId::kNone, nullptr));
  }
}

int32_t GetTrackStatus(Track track) {
  int32_t status = 0;
  TellHandler(track, media_handler::GetStatus, &status);
  return status;
}

int32_t GetMovieStatus(Movie movie, Track* troubled) {
  const MovieRecord& record = **movie;
  for (const Track track : record.tracks) {
    // The search ends at the first enabled track with a status other than 0, and that track is the
    // one delivered.
    if (const int32_t status = (*track)->IsEnabled() ? GetTrackStatus(track) : 0) {
      Deliver(troubled, track);
      return status;
    }
  }
  Deliver(troubled, nullptr);
  return record.offscreenPlanned && !record.offscreenWorld ? Widen(Error::kOutOfMemory) : 0;
}

}  // namespace hvml::media
