/*
 * Starts, stops and loops the movie, keeps it within a range and follows one that is still
 * loading. CurrentPlayRange chooses that range: the selection if play keeps to it, otherwise the
 * shown time, cut to what has loaded. Play sets the rate and the active segment, ServePlayback
 * gives the movie time, and UpdatePlayState compares `idleTime` with the range to stop play and
 * update the button. Jumps and turns are sent as actions, so that the filter sees them.
 */
#include "components/controller/playback.h"

#include "components/controller/badge.h"
#include "components/controller/bar.h"
#include "components/controller/input.h"
#include "components/controller/palette.h"
#include "components/controller/selection.h"
#include "components/controller/stepping.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_loading.h"

namespace hvml::controller {
namespace {

void SetActiveSegment(Movie movie, const std::optional<PlayRange>& range) {
  // The toolbox wants a duration, so a range from 100 to 250 is passed as 100 and 150. Without a
  // range, kNoTime makes the whole movie active.
  SetMovieActiveSegment(movie, range ? range->start : kNoTime, range ? range->end - range->start : kNoTime);
}

/// The selection, if play is to keep to it.
std::optional<PlayRange> SelectedRange(const Controller& c) {
  if (!c.playback.selectionOnly) return std::nullopt;
  const Selection selection = SelectionOf(c);
  if (selection.start == kNoTime || selection.duration == 0) return std::nullopt;
  return PlayRange{selection.start, selection.End()};
}

// With 600 loaded, 200 to 1000 becomes 200 to 600, and 800 to 1000 becomes 599 to 600. With
// nothing loaded the result is 0 to 0.
PlayRange LoadedPartOf(PlayRange range, TimeValue loaded) {
  return {range.start > loaded ? std::max(loaded - 1, 0) : range.start, std::min(range.end, loaded)};
}

void Preroll(Controller& c, Fixed rate) {
  c.time.idleTime = c.Now();
  if (!c.playback.everyFrame) PrerollMovie(c.movie, c.time.idleTime, rate);
  FollowPaletteTrack(c);
  MovieRedraw(c.movie, 0, nullptr);
  MoveThumb(c, c.time.idleTime);
}

void ArmLoopCallback(Controller& c);

void TurnAtEndOfRange(TimeCallback, Word refCon) {
  Controller& c = *FromWords<Controller*>(refCon);
  if (c.playback.palindrome) {
    Send(c, Action::kPlay, -c.playback.rate);
  } else {
    const PlayRange range = CurrentPlayRange(c);
    // In a range from 100 to 400, forward play jumps back to 100 and backward play to 400.
    SendTime(c, Action::kGoToTime, c.playback.rate < 0 ? range.end : range.start);
  }
  // A time callback fires once for each time it is scheduled, so without this the movie would loop
  // only once.
  ArmLoopCallback(c);
}

void ArmLoopCallback(Controller& c) {
  const TimeCallback callback = c.playback.loopCallback.Get();
  if (!callback) return;
  // SetUpLooping can come here while the callback is still pending, so it is cancelled before it
  // is scheduled again.
  CancelTimeCallback(callback);
  ScheduleTimeCallback(callback, TurnAtEndOfRange, ToWords(&c), kTriggerAtStart | kTriggerAtStop, 0, 0);
}

int DirectionOfPlay(const Controller& c) {
  const Playback& playback = c.playback;
  if (playback.rate == 0) return 0;
  const auto [start, end] = CurrentPlayRange(c);
  const bool isInside = playback.rate > 0 ? c.time.idleTime < end : c.time.idleTime > start;
  // At the end of its range a movie still counts as playing if it loops. An empty range counts
  // only when every frame is played and looping is on.
  const bool hasRoom = start != end ? isInside || playback.looping : playback.everyFrame && playback.looping;
  if (!hasRoom) return 0;
  return playback.rate > 0 ? 1 : -1;
}

bool IsAtStop(Movie movie) {
  return GetTimeBaseStatus(AttachMovieTimeCallbacks(movie), nullptr) == TimeBaseStatus::kPinnedAtStop;
}

}  // namespace

PlayRange CurrentPlayRange(const Controller& c) {
  if (!c.movie) return {0, c.time.duration};
  // While play is extending the selection, the selection can't be the limit, or play would stop at
  // the edge it is meant to move.
  const std::optional<PlayRange> selected = c.playback.selectingFrom ? std::nullopt : SelectedRange(c);
  const PlayRange range = selected.value_or(c.time.Shown());
  return c.time.loading ? LoadedPartOf(range, c.time.loadedTime) : range;
}

void UpdateActiveSegment(Controller& c) {
  if (!c.movie) return;
  if (c.time.loading) {
    const auto [start, end] = LoadedPartOf(SelectedRange(c).value_or(PlayRange{0, c.time.duration}), c.time.loadedTime);
    // The segment is kept at least one unit long: with nothing loaded, 0 to 0 becomes 0 to 1.
    SetActiveSegment(c.movie, PlayRange{start, std::max(end, start + 1)});
  } else if (c.playback.selectionOnly && c.playback.rate != 0) {
    SetActiveSegment(c.movie, c.playback.selectingFrom ? std::nullopt : SelectedRange(c));
  } else {
    SetActiveSegment(c.movie, c.time.preview);
  }
}

Fixed ResolveRate(const Controller& c, Fixed rate) {
  return rate == kAtPreferredRate && c.movie ? GetMoviePreferredRate(c.movie) : rate;
}

void Play(Controller& c, Fixed rate) {
  const auto [start, end] = CurrentPlayRange(c);
  rate = ResolveRate(c, rate);
  if (!c.playback.resuming) {
    // Playing on from the end of the range starts over at its other end. After a drag `resuming`
    // prevents this, so a thumb left at the end stays there.
    if (rate > 0 && c.Now() >= end) SendTime(c, Action::kGoToTime, start);
    if (rate < 0 && c.Now() <= start) SendTime(c, Action::kGoToTime, end);
  }
  // UpdateActiveSegment reads this rate, so it has to be stored before the calls below.
  c.playback.rate = rate;
  const bool prerolls = std::exchange(c.playback.wantsPreroll, false);
  if (!c.movie) return;

  if (rate == 0) {
    SetMovieRate(c.movie, 0);
    UpdateActiveSegment(c);
    c.bar.nextThumbTick = 0;
    return;
  }
  UpdateActiveSegment(c);
  if (prerolls) Preroll(c, rate);
  // When every frame is played, PlayNextFrame moves the movie on, so the movie's own rate stays 0
  // while `playback.rate` keeps the one asked for.
  SetMovieRate(c.movie, c.playback.everyFrame || end == 0 ? 0 : rate);
  RestThumb(c);
}

void GoToTime(Controller& c, const TimeRecord& time) {
  c.bar.nextThumbTick = 0;
  if (!c.movie) {
    c.time.ownTime = std::clamp(static_cast<TimeValue>(time.value), 0, c.time.duration);
  } else if (static_cast<uint32_t>(InMovieScale(c, time)) >= static_cast<uint32_t>(c.time.loadedTime)) {
    SetMovieTimeValue(c.movie, c.time.loadedTime);
  } else {
    SetMovieTime(c.movie, &time);
  }
}

void SetUpLooping(Controller& c) {
  if (!c.movie) return;
  Playback& playback = c.playback;
  constexpr uint32_t kBothHints = kPlayHintLooping | kPlayHintBouncing;
  const uint32_t hints = playback.palindrome ? kBothHints : kPlayHintLooping;
  // The mask covers both hints, so going from palindrome to plain looping clears the bouncing one.
  SetMovieMediaFlags(c.movie, playback.looping ? hints : 0, kBothHints);

  if (!playback.looping) return playback.loopCallback.Reset();
  if (!playback.loopCallback) {
    playback.loopCallback.Reset(MakeTimeCallback(AttachMovieTimeCallbacks(c.movie), kCallbackAtExtremes));
  }
  ArmLoopCallback(c);
}

void ServePlayback(Controller& c) {
  if (!c.movie) return;
  FollowPaletteTrack(c);
  if (c.playback.everyFrame && c.playback.rate != 0) PlayNextFrame(c);
  if (c.playback.selectingFrom) ContinueSelectingByPlay(c);
  // The actions sent while selecting can lead to the movie being detached, so it is tested again.
  if (c.movie) MovieRedraw(c.movie, 0, nullptr);
}

void UpdatePlayState(Controller& c) {
  // TrackSlider freezes the direction, which keeps the button steady and the movie from being
  // stopped here during a drag.
  if (c.playback.directionFrozen) return;
  const int direction = DirectionOfPlay(c);
  if (direction == 0 && c.playback.rate != 0) PerformAction(c, Action::kPlay);
  if (direction == std::exchange(c.playback.direction, direction)) return;

  RedrawPart(c, Part::kPlay);
  if (!c.badge.used) return;
  // With the controller hidden and only a badge in use, a movie that has played to its stop goes
  // back to the beginning.
  if (direction == 0 && !c.visible && c.movie && IsAtStop(c.movie)) SendTime(c, Action::kGoToTime, 0);
  UpdateBadge(c);
}

void RestThumb(Controller& c) { c.bar.nextThumbTick = Ticks() + kTicksPerSecond / 2; }

void CheckLoadedTime(Controller& c) {
  if (!c.movie || !c.time.loading) return;
  PlayRange loaded = {0, c.time.loadedTime};
  GetMovieLoadedTime(c.movie, &loaded.end);
  if (loaded.end != c.time.loadedTime) Send(c, Action::kSetPlayRangeEnd, &loaded);
}

void SetLoadedTime(Controller& c, TimeValue time) {
  c.time.loadedTime = time;
  c.bar.sliderIsCurrent = false;
  // Loading has to end before the segment is updated, so that a fully loaded movie is no longer
  // held to the loaded part.
  if (c.time.duration <= time) c.time.loading = false;
  UpdateActiveSegment(c);
}

}  // namespace hvml::controller
