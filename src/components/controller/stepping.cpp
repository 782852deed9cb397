/*
 * Moves a movie by single frames, for step commands and for playback driven frame by frame, and
 * finds the edges a jump can land on. Stepping and playing share one search for the next frame and
 * send what it finds as a go-to-time action. PlayNextFrame keeps its due time in the playback
 * state and returns at once until that time has come, so it can be called repeatedly.
 */
#include "components/controller/stepping.h"

#include "components/controller/bar.h"
#include "components/controller/input.h"
#include "components/controller/playback.h"
#include "components/controller/selection.h"
#include "hvml/media_handlers.h"
#include "support/wide.h"

namespace hvml::controller {
namespace {

struct NextFrame {
  TimeValue time = kNoTime;
  TimeValue duration = 0;
  bool isBlind = false;  ///< The movie has nothing to see.
};

NextFrame FindNextFrame(Movie movie, TimeValue from, Fixed direction) {
  NextFrame next;
  const Error error = GetMovieNextInterestingTime(movie, kNextStep, 1, &kVisualCharacteristic, from, direction,
                                                  &next.time, &next.duration);
  next.isBlind = error == Error::kTrackNotInMovie;
  return next;
}

TimeValue NextStepTime(const Controller& c, int count) {
  constexpr int kBlindStepsPerSecond = 4;
  const TimeValue now = c.Now();
  const TimeValue duration = c.time.duration;
  const bool forwards = count > 0;

  const NextFrame next = FindNextFrame(c.movie, now, count);
  if (next.time != kNoTime) return next.time;
  if (next.isBlind) {
    // At scale 600 a blind step is 150 units, a quarter of a second; the floor of 1 keeps scales
    // below 4 moving. A step that would leave the movie falls through to the ends below.
    const int64_t stride = std::max(c.time.scale / kBlindStepsPerSecond, 1);
    const int64_t candidate = forwards ? now + stride : now - stride;
    if (candidate >= 0 && candidate <= duration) return candidate;
  }
  // A looping movie reaches its end before it wraps: forwards from 900 of 1000 gives 1000, and the
  // step after that gives 0.
  if (c.playback.looping && !c.playback.palindrome) return forwards && now == duration ? 0 : duration;
  return forwards ? duration : 0;
}

void StepMovie(Controller& c, int count) {
  for (int left = std::abs(count); left > 0 && c.movie; --left) {
    const TimeValue before = c.Now();
    SendTime(c, Action::kGoToTime, NextStepTime(c, count));
    if (!(c.stepModifiers & kShiftModifier)) continue;
    ExtendSelection(c, before, c.Now(), c.stepModifiers & kOptionModifier);
    RedrawPart(c, Part::kSlider);
  }
}

/// At either end of a looping range: reverses the rate of a palindrome, or answers where the loop starts over.
std::optional<TimeValue> TurnAtEnds(Playback& playback, TimeValue now, const PlayRange& range) {
  // In a range from 0 to 600, forward play turns at 599 and restarts at 0; backward play turns at
  // 0 and restarts at 598.
  const TimeValue last = range.end - 1;
  const bool isAtEnd = playback.rate > 0 ? now >= last : now <= range.start;
  if (!playback.looping || !isAtEnd) return std::nullopt;
  if (!playback.palindrome) return playback.rate > 0 ? range.start : last - 1;
  playback.rate = -playback.rate;
  return std::nullopt;
}

}  // namespace

void Step(Controller& c, int32_t count) {
  PerformAction(c, Action::kPlay);
  if (c.movie) {
    // Just the low 16 bits count: 65536 becomes 0, and so one step forwards.
    const auto frames = static_cast<int16_t>(count);
    StepMovie(c, frames == 0 ? 1 : frames);
  } else if (c.time.ownTime != c.time.duration) {
    c.time.ownTime = std::max(c.time.ownTime + (count > 0 ? 1 : -1), 0);
  }
  c.time.idleTime = c.Now();
}

void PlayNextFrame(Controller& c) {
  Playback& playback = c.playback;
  if (Ticks() < playback.nextFrameTick) return;
  const PlayRange range = CurrentPlayRange(c);
  const std::optional<TimeValue> restart = TurnAtEnds(playback, c.Now(), range);
  // TurnAtEnds may have reversed the rate, so the direction must be read after it.
  const bool forwards = playback.rate > 0;

  SetMovieActiveSegment(c.movie, range.start, range.end - range.start);
  const NextFrame next = FindNextFrame(c.movie, restart.value_or(c.Now()), forwards ? kFixedOne : -kFixedOne);
  if (next.time == kNoTime) {
    playback.nextFrameTick = Ticks() + 1;
    return SendTime(c, Action::kGoToTime, forwards ? range.end : range.start);
  }
  // A frame of 100 units at double rate lasts 50, at scale 600 a twelfth of a second.
  const int64_t shownFor = math::Magnitude(math::DivideFixed(next.duration, playback.rate));
  playback.nextFrameTick = Ticks() + shownFor * kTicksPerSecond / std::max(c.time.scale, 1);
  SendTime(c, Action::kGoToTime, restart.value_or(next.time));
}

TimeValue NextEdge(const Controller& c, int direction) {
  const TimeValue now = c.Now();
  Selection selection = c.editing ? SelectionOf(c) : Selection{};
  // An insertion point is an edge too: the span then runs from the start of the movie to it.
  if (selection.duration == 0) selection = {0, selection.start};

  // With a selection from 100 to 200, going back from 250 gives 200, then 100, then 0; going
  // forwards from 50 gives 100, then 200, then the movie's end.
  if (direction < 0) {
    if (now > selection.End()) return selection.End();
    return now > selection.start ? selection.start : 0;
  }
  if (now < selection.start) return selection.start;
  return now < selection.End() ? selection.End() : c.time.duration;
}

}  // namespace hvml::controller
