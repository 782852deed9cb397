/*
 * Turns keys, clicks and selection calls into changes of a record's selection and text. An anchor
 * kept in the record's extension marks the part of the selection that stays while arrows, clicks
 * or dragging extend it. The extension also holds the column that up and down arrows aim for.
 * Selection changes set the anchor first, as extending reads it, and then move the selection,
 * while other keys are handed on as typing or deleting.
 */
#include "toolbox/text_editing/input.h"

#include <windows.h>

#include "core/events/events.h"
#include "core/low_memory/low_memory.h"
#include "hvml/events.h"
#include "toolbox/text_editing/changes.h"
#include "toolbox/text_editing/display.h"

namespace hvml::text_editing {
namespace {

/// Paces the scrolling too.
constexpr DWORD kTrackingMilliseconds = 16;

TextRange CaretAt(int offset) { return {offset, offset}; }
TextRange AnchorOf(const Editor& editor) { return {editor.Extension().anchorStart, editor.Extension().anchorEnd}; }

/// The arrows keep to a firm anchor; any other they replace.
void SetAnchor(const Editor& editor, TextRange anchor, bool firm) {
  editor.Extension().anchorStart = static_cast<int16_t>(anchor.start);
  editor.Extension().anchorEnd = static_cast<int16_t>(anchor.end);
  editor.Extension().anchorIsWord = firm;
}

void ExtendSelection(const Editor& editor, TextRange to) {
  const TextRange anchor = AnchorOf(editor);
  // The result spans the anchor and the new range. With an anchor from 4 to 9, a range from 12 to
  // 15 gives 4 to 15, and a caret at 1 gives 1 to 9.
  const TextRange extended = editor.Clamped(std::min(anchor.start, to.start), std::max(anchor.end, to.end));
  if (extended != editor.Selection()) MoveSelection(editor, extended);
}

void AimArrowsAt(const Editor& editor, TextPlace place) { editor.Extension().caretH = PointOfPlace(editor, place).h; }

// The arrows

bool KeepsToAnchor(const Editor& editor) {
  const TextRange selection = editor.Selection();
  const TextRange anchor = AnchorOf(editor);
  const bool holdsAnchor = selection.start <= anchor.start && selection.end >= anchor.end;
  // The selection must hold the anchor and share an end with it, so that only one end is free to
  // move. For an anchor from 4 to 9, a selection from 4 to 15 qualifies and one from 2 to 15 does
  // not.
  return editor.Extension().anchorIsWord && holdsAnchor &&
         (selection.start == anchor.start || selection.end == anchor.end);
}

/// The end of the selection that a shifted arrow moves. The other is anchored.
int EndToExtend(const Editor& editor, bool backwards) {
  const TextRange selection = editor.Selection();
  // Without a usable anchor, the end away from the arrow's direction becomes one.
  if (!KeepsToAnchor(editor)) SetAnchor(editor, CaretAt(backwards ? selection.end : selection.start), true);
  // Once the selection is larger than the anchor, the side that sticks out moves, whatever the
  // key. With the anchor at 5 and 5 to 8 selected, a shifted left arrow moves the end and gives 5
  // to 7.
  if (selection != AnchorOf(editor)) backwards = selection.start < AnchorOf(editor).start;
  return backwards ? selection.start : selection.end;
}

TextPlace StepFrom(const Editor& editor, int offset, uint8_t key, bool byWord) {
  if (key == kUpArrowKey || key == kDownArrowKey) {
    const int line = LineOfPlace(editor, NotedPlace(editor, offset));
    // From the first line, the up arrow asks for line -1, so PlaceOnLine has to take numbers
    // beyond the lines.
    return PlaceOnLine(editor, key == kUpArrowKey ? line - 1 : line + 1, editor.Extension().caretH);
  }
  const bool left = key == kLeftArrowKey;
  const int next = std::clamp<int>(left ? offset - 1 : offset + 1, 0, editor->textLength);
  if (!byWord) return {next, true};
  // The word is looked up one byte further on, and its far end in the arrow's direction is the
  // goal.
  const TextRange word = WordAt(editor.Text(), {next, left});
  return {left ? word.start : word.end, true};
}

void PressArrow(const Editor& editor, uint8_t key) {
  const uint16_t modifiers = events::GetEventModifiers();
  const bool extend = modifiers & kShiftModifier;
  const bool backwards = key == kLeftArrowKey || key == kUpArrowKey;
  const bool sideways = key == kLeftArrowKey || key == kRightArrowKey;
  const TextRange selection = editor.Selection();

  const int from = extend ? EndToExtend(editor, backwards) : backwards ? selection.start : selection.end;
  // Without shift, an arrow only collapses a selection: from 3 to 8, left and up go to 3, right
  // and down to 8, with no further step.
  const bool onlyCollapses = !extend && !selection.IsEmpty();
  const TextPlace to = onlyCollapses ? TextPlace{from, true} : StepFrom(editor, from, key, modifiers & kOptionModifier);
  // The edge is noted before the selection moves, because showing the caret reads it.
  NoteEdge(editor, to.leading);
  if (!extend) SetAnchor(editor, CaretAt(to.offset), false);
  extend ? ExtendSelection(editor, CaretAt(to.offset)) : MoveSelection(editor, CaretAt(to.offset));
  // A step up or down keeps the old aim, so passing through a short line does not lose the column.
  if (sideways || onlyCollapses) AimArrowsAt(editor, to);
  // The place reached is scrolled to, not the selection's start, which may be the end that stayed.
  ScrollPlaceIntoView(editor, to);
}

// The mouse

/// The end of the selection that stays when a click extends it: the one further from the click.
int EndToKeep(TextRange selection, TextRange clicked) {
  // Comparing the sums compares the middles without dividing. For 10 to 20, a click at 12 gives 24
  // against 30 and keeps 20, while a click at 18 gives 36 and keeps 10.
  return clicked.start + clicked.end <= selection.start + selection.end ? selection.end : selection.start;
}

void ScrollTowards(const Editor& editor, Point mouse) {
  if (!editor.Has(kEditAutoView)) return;
  const Rect view = editor->viewRect;
  const int step = HeightOfLine(editor, LineAtV(editor, std::min(mouse.v, editor->destinationRect.bottom))).height;
  // A mouse before the view's start moves the text forwards, and one past its end moves it
  // backwards.
  const auto move = [&](int at, int start, int end) {
    return static_cast<int16_t>(at < start ? step : at > end ? -step : 0);
  };
  const int16_t dv = move(mouse.v, view.top, view.bottom);
  // Sideways scrolling waits until the mouse is within the view's height.
  ScrollPinned(editor, dv == 0 ? move(mouse.h, view.left, view.right) : 0, dv);
}

TextRange UnitAt(const Editor& editor, TextPlace place, bool byWord) {
  return byWord ? WordAt(editor.Text(), place) : CaretAt(place.offset);
}

void TrackMouse(const Editor& editor, int offset, bool byWord) {
  for (; IsMouseButtonDown(); Sleep(kTrackingMilliseconds)) {
    Point mouse;
    GetMousePosition(&mouse);
    // Scrolling comes first, so that the place is looked up in the text as it now lies.
    ScrollTowards(editor, mouse);
    const TextPlace place = PlaceAtPoint(editor, mouse);
    // The selection is extended only when the mouse has reached another offset, so holding it
    // still leaves the clicked selection alone.
    if (std::exchange(offset, place.offset) == place.offset) continue;
    // After a drag, the next click cannot count as the second of a pair.
    editor->clickOffset = -1;
    ExtendSelection(editor, UnitAt(editor, place, byWord));
  }
}

}  // namespace

void Select(const Editor& editor, int32_t start, int32_t end) {
  const TextRange selection = editor.Clamped(start, end);
  // Selecting what is already selected leaves the anchor and the arrows' column alone too.
  if (selection == editor.Selection()) return;
  NoteEdge(editor, true);
  SetAnchor(editor, selection, false);
  MoveSelection(editor, selection);
  AimArrowsAt(editor, {selection.start, true});
}

void PressKey(const Editor& editor, uint8_t key) {
  const TextRange selection = editor.Selection();
  // This relies on the four arrow codes lying together, from left to down.
  if (key >= kLeftArrowKey && key <= kDownArrowKey) {
    PressArrow(editor, key);
  } else if (key == kBackspaceKey) {
    // A caret at 5 deletes 4 to 5. At 0 the range is clamped to an empty one, and Delete does
    // nothing.
    Delete(editor, selection.IsEmpty() ? editor.Clamped(selection.start - 1, selection.end) : selection);
  } else {
    Type(editor, AsText({&key, 1}));
  }
  // Brings back a caret that was in the dark part of its blink when the key changed nothing.
  ShowCaret(editor);
}

void Click(const Editor& editor, Point point, bool extend) {
  const TextPlace place = PlaceAtPoint(editor, point);
  const bool soon = core::TicksBetween(editor->clickTime, CurrentTicks()) <= GetDoubleClickInterval();
  // A second click selects by word only if it comes soon enough and falls on the same offset.
  const bool byWord = soon && place.offset == editor->clickOffset;
  const TextRange clicked = UnitAt(editor, place, byWord);
  editor->clickOffset = static_cast<int16_t>(place.offset);

  // The end to keep is chosen from the old selection, so the anchor must be set before the
  // selection moves.
  SetAnchor(editor, extend ? CaretAt(EndToKeep(editor.Selection(), clicked)) : clicked, byWord);
  extend ? ExtendSelection(editor, clicked) : MoveSelection(editor, clicked);
  AimArrowsAt(editor, place);
  TrackMouse(editor, place.offset, byWord);
  // The time is noted once the button is up, so the interval runs from one release to the next
  // click.
  editor->clickTime = CurrentTicks();
}

}  // namespace hvml::text_editing
