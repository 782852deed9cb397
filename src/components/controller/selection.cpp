/*
 * Reads the movie's selection and changes it through actions, start first and then duration. The
 * duration is applied to `c.selectionAnchor`, so the anchor must be right before it is sent.
 */
#include "components/controller/selection.h"

#include "components/controller/input.h"
#include "components/controller/playback.h"
#include "support/checked.h"

namespace hvml::controller {

Selection SelectionOf(const Controller& c) {
  Selection selection;
  if (c.movie) GetMovieSelection(c.movie, &selection.start, &selection.duration);
  return selection;
}

/// A time beyond what a movie's time holds is the nearest one it holds: its low word would lie anywhere.
TimeValue InMovieScale(const Controller& c, TimeRecord time) {
  if (c.movie) RescaleTimeValue(&time, c.time.scale);
  return Saturate<TimeValue>(time.value);
}

void SetSelectionDuration(Controller& c, TimeValue duration) {
  // A negative duration selects backwards: anchor 500 with -200 becomes anchor 300 with 200. The
  // sums are done in 64 bits, so extreme values saturate instead of overflowing.
  if (duration < 0) {
    c.selectionAnchor = Saturate<TimeValue>(int64_t{c.selectionAnchor} + duration);
    duration = Saturate<TimeValue>(-int64_t{duration});
  }
  c.hasSelection = duration != 0;
  if (c.movie) SetMovieSelection(c.movie, c.selectionAnchor, duration);
  UpdateActiveSegment(c);
  c.bar.sliderIsCurrent = false;
}

void Select(Controller& c, TimeValue from, TimeValue to) {
  SendTime(c, Action::kSetSelectionStart, from);
  SendTime(c, Action::kSetSelectionDuration, to - from);
}

void SelectNothing(Controller& c) { SendTime(c, Action::kSetSelectionDuration, 0); }

void ExtendSelection(Controller& c, TimeValue from, TimeValue to, bool afresh) {
  if (!c.editing) return;
  const Selection selection = SelectionOf(c);
  if (afresh || selection.duration == 0) return Select(c, from, to);
  // With 100 to 300 selected, a move to 150 leaves 150 to 300, and a move to 400 gives 100 to 400.
  if (to < selection.Middle()) return Select(c, to, selection.End());

  // The selection may have been made by an edit or by the host, which leave the anchor where it was.
  c.selectionAnchor = selection.start;
  SendTime(c, Action::kSetSelectionDuration, to - selection.start);
}

void BeginSelectingByPlay(Controller& c, uint32_t modifiers) {
  if (!c.editing || !(modifiers & kShiftModifier)) return;
  const Selection selection = SelectionOf(c);
  // Selecting starts from the end farther from the current time, so that the nearer end is the one
  // that moves with play.
  const TimeValue fartherEnd = selection.Middle() < c.Now() ? selection.start : selection.End();
  c.playback.selectingFrom = selection.duration != 0 ? fartherEnd : c.Now();
}

void ContinueSelectingByPlay(Controller& c) {
  TimeRecord anchor = c.TimeAt(*c.playback.selectingFrom);
  // When playing back past the starting point this is negative, which SetSelectionDuration
  // accepts.
  TimeRecord duration = c.TimeAt(c.Now() - *c.playback.selectingFrom);
  movie_controller::PerformAction(c.target, Action::kSetSelectionStart, ToWords(&anchor));
  movie_controller::PerformAction(c.target, Action::kSetSelectionDuration, ToWords(&duration));

  // Selecting goes on only while the movie plays and shift is held. Otherwise it ends here and
  // play stops with it.
  if (c.playback.rate != 0 && (CurrentModifiers() & kShiftModifier)) return;
  c.playback.selectingFrom.reset();
  PerformAction(c, Action::kPlay);
}

}  // namespace hvml::controller
