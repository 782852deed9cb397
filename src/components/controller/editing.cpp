/*
 * Carries out copy, cut, paste, clear and trim on the movie's selection, and keeps one saved state
 * with which the last edit can be undone and redone. An edit settles the selection first, then
 * notes the undo state and the movie's place, then changes the movie, puts it back in place and
 * reports kMovieEdited; a copy skips the notes and the report. The order matters, since both notes
 * describe the movie before the change. Modifiers left in eventModifiers choose the variant of a
 * paste or clear and are used up by it.
 */
#include "components/controller/editing.h"

#include "components/controller/bar.h"
#include "components/controller/edit_menu.h"
#include "components/controller/selection.h"
#include "hvml/media_handlers.h"
#include "hvml/media_layer.h"
#include "hvml/movie_exchange.h"
#include "hvml/movie_files.h"
#include "hvml/scrap.h"
#include "support/result.h"

namespace hvml::controller {
namespace {

bool ShowsAnything(const Controller& c) {
  const OwnedRegion region(GetMovieSegmentBoundsRegion(c.movie, c.Now(), 0));
  return region && !IsRegionEmpty(region.Get());
}

TimeValue NextVisibleChange(Movie movie, uint16_t flags, TimeValue from, Fixed direction) {
  TimeValue found = kNoTime;
  GetMovieNextInterestingTime(movie, flags | kNextIgnoresActiveSegment, 1, &kVisualCharacteristic, from, direction,
                              &found, nullptr);
  return found;
}

/// Without a selection, an edit works on the frame that is showing.
Error EnsureSelection(const Controller& c) {
  if (SelectionOf(c).duration != 0) return Error::kNone;
  // Goes back to the start of the frame, which may be the current time itself, and then forward to
  // the next one. At time 610 in a frame from 600 to 620, this selects 600 with a duration of 20.
  const TimeValue start = NextVisibleChange(c.movie, kNextStep | kNextMayBeStart, c.Now(), -kFixedOne);
  if (start == kNoTime || !ShowsAnything(c)) return Error::kInvalidTime;

  TimeValue end = NextVisibleChange(c.movie, kNextStep, start, kFixedOne);
  // The last frame has no successor, so the end of its track edit serves, and failing that the end
  // of the movie.
  if (end == kNoTime) end = NextVisibleChange(c.movie, kNextTrackEdit, start, kFixedOne);
  if (end == kNoTime) end = c.time.duration;
  SetMovieSelection(c.movie, start, end - start);
  return Error::kNone;
}

/// What undoing an edit that is about to be made is to bring back.
Undo UndoOfNextEdit(const Controller& c) {
  Undo undo;
  undo.state.Reset(SaveMovieEditState(c.movie));
  undo.before = SelectionOf(c);
  undo.after = {c.Now(), 0};
  return undo;
}

void RememberForUndo(Controller& c) {
  // The old state is let go before the new one is saved. If saving gives none, undo is not
  // offered.
  c.undo.state.Reset();
  c.undo = UndoOfNextEdit(c);
}

/// Where the movie is on the screen, which an edit must not change.
class Placement {
 public:
  explicit Placement(const Controller& c) : corner_(c.MovieBox().TopLeft()) {
    GetMovieMatrix(c.movie, &matrix_);
    // A movie that had nothing to see may have been scaled to nothing.
    auto& m = matrix_.m;
    if (m[0][0] == 0 && m[0][1] == 0 && m[1][0] == 0 && m[1][1] == 0) m[0][0] = m[1][1] = kFixedOne;
  }

  void RestoreCorner(Controller& c) const {
    if (const Rect box = c.MovieBox(); box.TopLeft() != corner_) {
      const Rect moved = Offset(box, corner_.h - box.left, corner_.v - box.top);
      SetMovieBox(c.movie, &moved);
    }
    movie_controller::MovieChanged(c.target, c.movie);
    MovieServiceTask(c.movie, 0);
  }

  void RestoreScaleAndCorner(Controller& c) const {
    SetMovieMatrix(c.movie, &matrix_);
    RestoreCorner(c);
  }

 private:
  Point corner_;
  TransformMatrix3x3 matrix_;
};

void Announce(Controller& c, MenuText edit) {
  c.undo.edit = edit;
  PerformAction(c, Action::kMovieEdited);
}

/// Copy and cut answer a movie, so they leave their refusal in the instance.
bool MayTakeSelection(Controller& c) {
  // Copy and cut have no variants, and modifiers left from a menu must not reach a later paste or
  // clear.
  c.eventModifiers = 0;
  if (!c.editing) InstanceErrorPut(c.self, kEditingNotEnabled);
  return c.editing && c.movie;
}

/// Lets the excerpt show the frame that its source showed.
void CarryTimeOver(Movie excerpt, TimeValue time, const Selection& selection) {
  // With 600 to 660 selected and the time at 620, the excerpt is set to 20. For a time outside the
  // selection, the excerpt's own time is left alone.
  if (excerpt && time >= selection.start && time <= selection.End()) SetMovieTimeValue(excerpt, time - selection.start);
}

Error Insert(Movie movie, Movie source, uint32_t modifiers) {
  const bool inParallel = modifiers & kOptionModifier;
  if (source) return inParallel ? AddMovieInParallel(movie, source) : PasteMovieSelection(movie, source);

  uint32_t flags = inParallel ? uint32_t{kPasteInParallel} : 0;
  if (modifiers & kControlModifier) flags |= kPasteValidating;
  return PasteHandleIntoMovie(nullptr, 0, movie, flags, ComponentId::kNone);
}

Error TrimTo(Movie movie, const Selection& kept) {
  const TimeValue duration = GetMovieDuration(movie);
  // The tail goes first, because deleting the head shifts all later times. Keeping 300 to 500 of
  // 1000 deletes 500 units from 500 on, then 300 from 0 on, and leaves 200.
  if (kept.End() < duration) TRY(DeleteMovieSegment(movie, kept.End(), duration - kept.End()));
  if (kept.start > 0) TRY(DeleteMovieSegment(movie, 0, kept.start));
  return SetMovieSelection(movie, 0, 0);
}

Error SwapEditStates(Controller& c) {
  Undo& undo = c.undo;
  // The present state is saved before the old one is restored, and takes its place, so that the
  // next call goes the other way. If it can't be saved, the movie stays as it is.
  const MovieEditState present = SaveMovieEditState(c.movie);
  if (!present) return GetAndClearMediaError();

  const Placement placement(c);
  const Error outcome = RestoreMovieEditState(c.movie, undo.state.Get());
  undo.state.Reset(present);
  // Undoing brings back the selection from before the edit, redoing the one from after it.
  const Selection& selection = undo.undone ? undo.after : undo.before;
  SetMovieSelection(c.movie, selection.start, selection.duration);
  if (Failed(outcome)) return outcome;

  undo.undone = !undo.undone;
  placement.RestoreScaleAndCorner(c);
  return Error::kNone;
}

bool CanPaste(Movie movie) {
  int32_t offset = 0;
  if (GetScrapData(nullptr, kMovieScrap, &offset) > 0) return true;
  if (FindScrapImporter(nullptr) == ComponentId::kNone) return false;
  if (GetMovieTrackCount(movie) > 0) return true;

  // What is imported needs somewhere to be stored.
  OwnedHandle reference;
  FourCc type = 0;
  GetMovieDefaultDataRef(movie, reference.Out(), &type);
  return static_cast<bool>(reference);
}

}  // namespace

Error EnableEditing(Controller& c, bool enabled) {
  if (std::exchange(c.editing, enabled) == enabled) return Error::kNone;
  c.eventModifiers = 0;
  ComposeBar(c);
  InvalidateBar(c);
  return Error::kNone;
}

Movie CopySelection(Controller& c) {
  if (!MayTakeSelection(c)) return nullptr;
  const TimeValue time = c.Now();
  // Noted before EnsureSelection may select a frame, so that a copy without a selection leaves
  // none behind.
  const bool wasEmpty = SelectionOf(c).duration == 0;
  if (Failed(EnsureSelection(c))) return nullptr;

  const Selection selection = SelectionOf(c);
  const Movie copy = CopyMovieSelection(c.movie);
  if (wasEmpty) SelectNothing(c);
  CarryTimeOver(copy, time, selection);
  return copy;
}

Movie CutSelection(Controller& c) {
  if (!MayTakeSelection(c) || Failed(EnsureSelection(c))) return nullptr;
  const TimeValue time = c.Now();
  const Selection selection = SelectionOf(c);
  const Placement placement(c);
  // Comes after EnsureSelection, so undoing a cut also selects the frame that it took.
  RememberForUndo(c);

  const Movie cut = CutMovieSelection(c.movie);
  if (cut) placement.RestoreCorner(c);
  CarryTimeOver(cut, time, selection);
  Announce(c, MenuText::kCut);
  return cut;
}

Error PasteMovie(Controller& c, Movie source) {
  const uint32_t modifiers = std::exchange(c.eventModifiers, 0);
  if (!c.editing || !c.movie) return kEditingNotEnabled;
  if (modifiers & kShiftModifier) {
    TRY(EnsureSelection(c));
  } else {
    // Without shift the selection is reduced to the current time, so nothing that was selected is
    // replaced.
    SetMovieSelection(c.movie, c.Now(), 0);
  }
  // A paste that fails has changed nothing, and leaves the undo of the edit before it.
  Undo undo = UndoOfNextEdit(c);
  const Placement placement(c);
  TRY(Insert(c.movie, source, modifiers));

  c.undo = std::move(undo);
  movie_controller::MovieChanged(c.target, c.movie);
  c.undo.after = SelectionOf(c);
  // If the insertion leaves 200 to 250 selected, the movie goes to 250, the end of that selection.
  SetMovieTimeValue(c.movie, c.undo.after.End());
  placement.RestoreScaleAndCorner(c);
  Announce(c, NameOfPaste(modifiers));
  return Error::kNone;
}

Error ClearSelection(Controller& c) {
  const MenuText edit = NameOfClear(std::exchange(c.eventModifiers, 0));
  if (!c.editing) return kEditingNotEnabled;
  if (!c.movie) return Error::kNone;
  TRY(EnsureSelection(c));
  const Placement placement(c);
  RememberForUndo(c);

  const Error outcome = edit == MenuText::kTrim ? TrimTo(c.movie, SelectionOf(c)) : ClearMovieSelection(c.movie);
  if (!Failed(outcome)) placement.RestoreCorner(c);
  Announce(c, edit);
  return outcome;
}

Error UndoEdit(Controller& c) {
  c.eventModifiers = 0;
  if (!c.editing) return kEditingNotEnabled;
  if (!c.movie || !c.undo.state) return Error::kNone;
  const Error outcome = SwapEditStates(c);
  // Announce is not used here, so undo.edit keeps the edit's name for the redo text.
  PerformAction(c, Action::kMovieEdited);
  return outcome;
}

uint32_t PossibleEdits(const Controller& c) {
  if (!c.editing || !c.movie) return 0;
  uint32_t edits = kControllerIsEditing;
  // Something visible is enough, as EnsureSelection can then select the frame.
  if (c.hasSelection || ShowsAnything(c)) edits |= kControllerCanCut | kControllerCanCopy | kControllerCanClear;
  if (c.undo.state) edits |= kControllerCanUndo;
  if (CanPaste(c.movie)) edits |= kControllerCanPaste;
  return edits;
}

}  // namespace hvml::controller
