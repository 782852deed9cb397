/*
 * Draws a record's lines inside its view and lays the caret and the highlight over them by
 * inverting pixels. A second inversion of the same shape removes a mark, so each change of text,
 * selection or active state has to take the marks off in the old state and put them on in the new
 * one. Unmarked does this for a scope, and MoveSelection does it with the difference of two
 * highlights. The caret is removed by its stored rectangle, whereas the highlight is computed
 * afresh from the record each time. Scrolling moves the destination rectangle and the pixels
 * together, then draws the part that came into view.
 */
#include "toolbox/text_editing/display.h"

#include "core/low_memory/low_memory.h"
#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "hvml/events.h"
#include "hvml/shapes.h"
#include "imaging/ports/current_port.h"
#include "imaging/text/host_text.h"
#include "support/checked.h"
#include "support/geometry.h"
#include "support/roman_text.h"
#include "toolbox/text_editing/style_table.h"

namespace hvml::text_editing {
namespace {

constexpr Flag kCaretShown = 0xFF;

// The caret

Rect CaretRectOf(const Editor& editor) {
  const TextPlace place = NotedPlace(editor, editor->selectionStart);
  const int line = LineOfPlace(editor, place);
  const Rect row = RectOfLines(editor, {line, line + 1});
  // The caret stands in the column before the offset, or in the offset's own column when the text
  // is justified right. In a row from 10 to 200, an offset at 50 gives column 49, or 50 if
  // justified right. The limits below turn 9 into 10 and 200 into 199.
  const int h = HOfOffset(editor, line, place.offset) - (editor->justification == kJustifyRight ? 0 : 1);
  // Beside the first or the last column, it would be outside a view that is no wider than the text.
  const int left = std::max<int>(std::min(h, row.right - 1), row.left);
  return RectOf(row.top, left, row.bottom, left + 1);
}

void InvertCaret(const Editor& editor) {
  // A copy, because the record's block is not locked and may move during the drawing.
  const Rect caret = editor->caretRect;
  InvertRectShape(&caret);
}

// The highlight

void AddRect(RegionHandle region, const Rect& rect) {
  const OwnedRegion part(AllocEmptyRegion());
  SetRegionToRect(part.Get(), &rect);
  UnionRegions(region, part.Get(), region);
}

Rect HighlightOfLine(const Editor& editor, int line) {
  const TextRange selection = editor.Selection();
  const TextRange text = TextOfLine(editor, line);
  const bool tight = editor.Has(kEditTightHighlight);
  // Positions are computed as int and may lie outside the range of a 16-bit coordinate.
  const auto h = [&](int offset) { return Saturate<int16_t>(HOfOffset(editor, line, offset)); };

  Rect rect = RectOfLines(editor, {line, line + 1});
  const bool fromStart = selection.start <= text.start;
  // The table has lineCount + 1 entries, so the line after the last one, which is empty, has no
  // next start to read. The first test keeps it from being looked up.
  const bool toEnd = line < editor->lineCount && selection.end >= editor.Lines()[line + 1];
  // With lines starting at 0, 20, 35 and 60 and a selection from 12 to 40, the first line is
  // marked from offset 12 to the view's right edge, the second across the view, and the third from
  // the left edge to offset 40. A tight highlight keeps to the text's own positions instead.
  rect.left = fromStart && !tight ? editor->viewRect.left : h(std::max(selection.start, text.start));
  rect.right = toEnd && !tight ? editor->viewRect.right : h(selection.end);
  return rect;
}

/// What is inverted to show the selection. Null when that is nothing.
OwnedRegion HighlightOf(const Editor& editor) {
  const TextRange selection = editor.Selection();
  // An inactive record shows its selection only if it has the outline feature.
  if (selection.IsEmpty() || !(editor->active || editor.Has(kEditOutlineInactive))) return {};
  OwnedRegion region(AllocEmptyRegion());
  // A line more on either side of the view keeps an outline's ends out of sight.
  const int first = std::max(LineHolding(editor.Lines(), selection.start), LineAtV(editor, editor->viewRect.top) - 1);
  // The end is exclusive. With lines starting at 0 and 20, a selection from 5 to 20 ends with byte
  // 19 and leaves the second line unmarked.
  const int last =
      std::min(LineHolding(editor.Lines(), selection.end - 1), LineAtV(editor, editor->viewRect.bottom) + 1);
  for (int line = first; line <= last; ++line) AddRect(region.Get(), HighlightOfLine(editor, line));
  if (editor->active) return region;

  // Taking the region, shrunk by one pixel on each side, out of itself leaves a frame one pixel
  // wide.
  const OwnedRegion inside(AllocEmptyRegion());
  CopyRegionData(region.Get(), inside.Get());
  InsetRegionBy(inside.Get(), 1, 1);
  SubtractRegions(region.Get(), inside.Get(), region.Get());
  return region;
}

void Highlight(const OwnedRegion& region) {
  if (!region) return;
  // The flag is cleared for this one inversion and set again at once, so that the caret and other
  // inversions are not drawn as highlights.
  gLowMemory.highlightModeFlags &= ~kHighlightOff;
  InvertRegionShape(region.Get());
  gLowMemory.highlightModeFlags |= kHighlightOff;
}

// The text

void DrawLineText(const Editor& editor, int line, int top) {
  const StyledText text = editor.Text();
  const TextRange range = TextOfLine(editor, line);
  // The pen is placed once for the line, and each piece starts where the one before left it. The
  // line's ascent gives pieces of different sizes a common baseline.
  PlacePenAt(Saturate<int16_t>(HOfOffset(editor, line, range.start)),
             Saturate<int16_t>(top + HeightOfLine(editor, line).ascent));
  for (const auto piece : Pieces(text, range)) {
    SelectFont(piece.style.text);
    // A plain record is drawn in the port's present colour.
    if (editor->IsStyled()) SetForeRgb(&piece.style.text.color);
    DrawTextRunHost(text.text.data(), static_cast<int16_t>(piece.range.start),
                    static_cast<int16_t>(piece.range.Length()));
  }
}

void DrawTextIn(const Editor& editor, Rect area) {
  area = Intersection(area, editor->viewRect);
  if (area.IsEmpty()) return;
  // The clip must be set before the erasing and drawing, since the lines drawn may reach beyond
  // the area.
  const ClipScope clip(area);
  const PortStyleScope keepColor;
  EraseRectShape(&area);
  // Glyphs may reach into the lines next to their own.
  const int first = std::max(LineAtV(editor, area.top) - 1, 0);
  const int end = std::min<int>(LineAtV(editor, area.bottom) + 1, editor->lineCount);
  // The top is summed up from line to line, as heights may differ.
  for (int line = first, top = TopOfLine(editor, first); line < end; top += HeightOfLine(editor, line++).height) {
    DrawLineText(editor, line, top);
  }
}

/// As much of a move as keeps the text, from `start` to `end`, covering the view.
int16_t Pin(int move, int start, int end, int viewStart, int viewEnd) {
  // The lower limit is at most 0 and the upper at least 0, so the clamp is valid. For text from 0
  // to 500 in a view from 0 to 200, a move of -400 becomes -300 and one of 10 becomes 0. Text from
  // 0 to 100 does not move at all.
  return static_cast<int16_t>(std::clamp(move, std::min(viewEnd - end, 0), std::max(viewStart - start, 0)));
}

}  // namespace

void HideCaret(const Editor& editor) {
  // The flag is cleared as it is read, so a second call does not invert the caret back onto the
  // screen.
  if (std::exchange(editor->caretShown, 0)) InvertCaret(editor);
}

void ShowCaret(const Editor& editor) {
  if (editor->caretShown || !editor->active || !editor.Selection().IsEmpty()) return;
  // The rectangle is kept so that HideCaret inverts the same pixels, even after the text or the
  // selection has changed.
  editor->caretRect = CaretRectOf(editor);
  editor->caretShown = kCaretShown;
  editor->caretTime = CurrentTicks();
  InvertCaret(editor);
}

void BlinkCaret(const Editor& editor) {
  if (!editor->active || !editor.Selection().IsEmpty()) return;
  if (core::TicksBetween(editor->caretTime, CurrentTicks()) < GetCaretBlinkInterval()) return;
  editor->caretShown ? HideCaret(editor) : ShowCaret(editor);
  // ShowCaret notes the time itself but HideCaret does not. Without this, a caret just hidden
  // would come back at the next call instead of after a full interval.
  editor->caretTime = CurrentTicks();
}

Unmarked::Unmarked(const Editor& editor) : editor_(editor) {
  HideCaret(editor_);
  Highlight(HighlightOf(editor_));
}

Unmarked::~Unmarked() {
  // The highlight is computed again here, so it fits whatever the scope has made of the text, the
  // selection and the active state. Scopes must not be nested around a selection, because the
  // inner one would invert the highlight back on.
  Highlight(HighlightOf(editor_));
  ShowCaret(editor_);
}

void MoveSelection(const Editor& editor, TextRange selection) {
  HideCaret(editor);
  // This must be computed before the new selection is stored.
  const OwnedRegion before = HighlightOf(editor);
  editor.StoreSelection(selection);
  SetTypingStyle(editor, std::nullopt);
  // A caret gets its typing style from its new place, after the old one is cleared. A range is
  // left without one.
  if (selection.IsEmpty()) SetTypingStyle(editor, StyleForTyping(editor));
  const OwnedRegion after = HighlightOf(editor);
  // Going from 3 to 8 to 3 to 10 inverts only what lies between 8 and 10. If just one of the two
  // highlights exists, it is inverted whole, which draws or removes it.
  if (before && after) XorRegions(before.Get(), after.Get(), after.Get());
  Highlight(after ? after : before);
  ShowCaret(editor);
}

void Activate(const Editor& editor) {
  // The active state decides between a filled highlight, an outline and none, so it may change
  // only while the marks are off.
  const Unmarked unmarked(editor);
  editor->active = true;
}

void Deactivate(const Editor& editor) {
  const Unmarked unmarked(editor);
  editor->active = false;
}

void DrawLines(const Editor& editor, LineRange lines) {
  const Rect rows = RectOfLines(editor, lines);
  // Rows are drawn across the whole view, which also erases what is left of longer lines.
  DrawTextIn(editor, {rows.top, editor->viewRect.left, rows.bottom, editor->viewRect.right});
}

void DrawArea(const Editor& editor, const Rect* area) {
  // Marks outside the area are still on the screen. The clip keeps the inversions below to the
  // part that was just erased.
  const ClipScope clip(*area);
  DrawTextIn(editor, *area);
  Highlight(HighlightOf(editor));
  if (editor->caretShown) InvertCaret(editor);
}

void DrawTextInBox(const void* text, int32_t length, const Rect* box, int16_t justification) {
  const DrawingPort* const port = imaging::CurrentPort();
  if (!port) return;
  // The box is erased even when there is no text to draw.
  EraseRectShape(box);
  Buffer<uint8_t> ansi;
  // The conversion works on a copy, so the caller's text stays as it is.
  if (length <= 0 || !ansi.Assign({static_cast<const uint8_t*>(text), static_cast<size_t>(length)})) return;
  ConvertPlatformTextToAnsi(ansi);

  const imaging::HostTextContext context(*port, TRANSPARENT);
  if (!context.Get()) return;
  const UINT alignment = justification == kJustifyCenter  ? DT_CENTER
                         : justification == kJustifyRight ? DT_RIGHT
                                                          : DT_LEFT;
  RECT area = context.ToDevice(*box);
  // Lines are broken at words, and an ampersand is drawn as itself instead of underlining the next
  // letter. The length is that of the text before conversion, so the conversion has to keep one
  // byte for one.
  DrawTextA(context.Get(), AsText(ansi).data(), length, &area, alignment | DT_WORDBREAK | DT_NOPREFIX);
}

void Scroll(const Editor& editor, int16_t dh, int16_t dv) {
  if (dh == 0 && dv == 0) return;
  const Unmarked unmarked(editor);
  const Rect view = editor->viewRect;
  const OwnedRegion exposed(AllocEmptyRegion());
  // The destination rectangle moves first, because the lines drawn below are placed by it.
  editor->destinationRect = Offset(editor->destinationRect, dh, dv);
  ScrollPixelsInRect(&view, dh, dv, exposed.Get());
  // The bounds of the exposed region are drawn, which for a move in both directions can be the
  // whole view. The whole view is also drawn if there was no memory for the region.
  DrawTextIn(editor, exposed ? (*exposed.Get())->bounds : view);
}

void ScrollPinned(const Editor& editor, int16_t dh, int16_t dv) {
  const Rect text = editor->destinationRect;
  const Rect view = editor->viewRect;
  // The height is that of the lines themselves, while the width is taken from the destination
  // rectangle.
  Scroll(editor, Pin(dh, text.left, text.right, view.left, view.right),
         Pin(dv, text.top, TopOfLine(editor, LastLine(editor) + 1), view.top, view.bottom));
}

void ScrollPlaceIntoView(const Editor& editor, TextPlace place) {
  if (!editor.Has(kEditAutoView)) return;
  const Rect view = editor->viewRect;
  const int line = LineOfPlace(editor, place);
  const int h = HOfOffset(editor, line, place.offset);
  const int top = TopOfLine(editor, line);
  const int bottom = top + HeightOfLine(editor, line).height;
  // Sideways, a hidden place is brought to the middle: in a view from 0 to 200, a place at 250
  // moves by -150 to 100. Up and down, the line moves just far enough: with the view ending at 100
  // and the line at 112, by -12.
  const int dh = h < view.left || h > view.right ? (view.left + view.right) / 2 - h : 0;
  const int dv = top < view.top ? view.top - top : std::min(view.bottom - bottom, 0);
  ScrollPinned(editor, Saturate<int16_t>(dh), Saturate<int16_t>(dv));
}

void ScrollSelectionIntoView(const Editor& editor) {
  ScrollPlaceIntoView(editor, NotedPlace(editor, editor->selectionStart));
}

}  // namespace hvml::text_editing
