/*
 * Keeps an edit record's table of line starts in step with its text, and turns offsets, lines and
 * points into one another. Once the text has changed, UpdateLines has BreakChangedLines work out
 * new line ends from the old table, and StoreLines writes them along with the heights that a
 * styled record keeps. So the text must change first, while the table still describes the old one.
 * The geometry routines then read that table: TopOfLine adds up heights, LineOfPlace and LineAtV
 * find a line, and HOfOffset and PlaceOnLine measure within it.
 */
#include "toolbox/text_editing/layout.h"

#include "support/checked.h"
#include "support/geometry.h"
#include "toolbox/text_editing/style_table.h"

namespace hvml::text_editing {
namespace {

/// Left free in each line, for the caret.
constexpr int kCaretMargin = 2;
constexpr uint16_t kLineHeightMask = 0x7FFF;

/// Makes room for `added` items in place of `removed` ones at `index` of a table that has `count`.
template <typename Item>
void MoveTail(Item* table, int count, int index, int removed, int added) {
  // The two stretches can overlap, which memmove allows and memcpy does not.
  std::memmove(table + index + added, table + index + removed, (count - index - removed) * sizeof(Item));
}

// Both tables get their room before anything is written, so a failure leaves the old lines whole
// for UpdateLines to cut short. `shift` is how far the text after the change has moved.
Error StoreLines(const Editor& editor, const BrokenLines& lines, int shift) {
  const int oldCount = editor->lineCount;
  const int added = static_cast<int>(lines.ends.size());
  const int count = oldCount + added - lines.replacedCount;
  TRY(Reserve(editor.Record(), sizeof(EditRecord) + (count + 1) * sizeof(int16_t)));
  if (editor->IsStyled()) TRY(Reserve(editor.Styles().lineHeights, (count + 1) * sizeof(EditLineHeight)));

  // Seen from the second entry, the table holds the end of each line, which is also the start of
  // the next. The first start stays 0.
  int16_t* const ends = editor->LineStarts() + 1;
  MoveTail(ends, oldCount, lines.firstLine, lines.replacedCount, added);
  std::ranges::copy(lines.ends, ends + lines.firstLine);
  for (int line = lines.firstLine + added; line < count; ++line) ends[line] += shift;
  editor->lineCount = static_cast<int16_t>(count);
  if (!editor->IsStyled()) return Error::kNone;

  EditLineHeight* const heights = *editor.Styles().lineHeights;
  MoveTail(heights, oldCount, lines.firstLine, lines.replacedCount, added);
  // HeightOf needs the new starts, so this comes after they are stored. The heights moved above
  // still fit their lines, whose text is the same.
  for (int line = lines.firstLine; line < lines.firstLine + added; ++line) {
    heights[line] = HeightOf(editor.Text(), {editor.Lines()[line], editor.Lines()[line + 1]});
  }
  return Error::kNone;
}

int JustificationShift(const Editor& editor, TextRange line) {
  if (editor->justification != kJustifyRight && editor->justification != kJustifyCenter) return 0;
  const int spare = editor->destinationRect.Width() - WidthOf(editor.Text(), line);
  return editor->justification == kJustifyRight ? spare : spare >> 1;
}

int HOfEmptyLine(const Editor& editor) {
  const Rect& area = editor->destinationRect;
  if (editor->justification == kJustifyRight) return area.right - 1;
  return area.left + (editor->justification == kJustifyCenter ? area.Width() / 2 : 1);
}

}  // namespace

LineRange UpdateLines(const Editor& editor, TextRange replaced, int length) {
  const int oldCount = editor->lineCount;
  // Has to be taken before StoreLines changes the count and the heights it is made from.
  const int oldBottom = TopOfLine(editor, oldCount);
  const Result<BrokenLines> lines = BreakChangedLines(editor.Text(), editor->destinationRect.Width() - kCaretMargin,
                                                      editor.Lines(), replaced, length);
  if (!lines || Failed(StoreLines(editor, *lines, length - replaced.Length()))) {
    // The lines before the change still hold. The next call tries the others again.
    editor->lineCount = static_cast<int16_t>(LineHolding(editor.Lines(), replaced.start));
    // The count is already the shortened one here, so the range runs from the cut through the
    // empty line that could follow the old text.
    return {editor->lineCount, oldCount + 1};
  }
  // With the same count and the same bottom, the lines after the new ones keep their places and
  // need no drawing. Otherwise the range is left open to the bottom.
  const bool restMoved = editor->lineCount != oldCount || TopOfLine(editor, oldCount) != oldBottom;
  return {lines->firstLine, restMoved ? kMaxEditTextLength : lines->firstLine + static_cast<int>(lines->ends.size())};
}

void RecalculateLines(const Editor& editor) {
  // With no lines and a single start of 0, the whole text counts as inserted at 0. Nothing old can
  // then be kept, and BreakChangedLines breaks from the beginning.
  editor->lineCount = 0;
  editor->LineStarts()[0] = 0;
  UpdateLines(editor, {0, 0}, editor->textLength);
}

int LineOfPlace(const Editor& editor, TextPlace place) {
  const bool startsLine = editor.Text().FollowsLineEnd(place.offset);
  if (startsLine && place.offset == editor->textLength) return editor->lineCount;
  // Where a line wraps at offset 10, a leading place belongs to the line that starts there, and a
  // trailing one to the line that holds byte 9. After a line end both belong to the new line.
  return LineHolding(editor.Lines(), place.leading || startsLine ? place.offset : place.offset - 1);
}

int LastLine(const Editor& editor) { return LineOfPlace(editor, {editor->textLength, true}); }

TextRange TextOfLine(const Editor& editor, int line) {
  if (line >= editor->lineCount) return {editor->textLength, editor->textLength};
  const int end = editor.Lines()[line + 1];
  // The bool counts as 1, which drops the line end byte; a wrapped line loses nothing.
  return {editor.Lines()[line], end - editor.Text().FollowsLineEnd(end)};
}

EditLineHeight HeightOfLine(const Editor& editor, int line) {
  EditLineHeight height;
  if (editor->IsStyled() && line < editor->lineCount) {
    height = (*editor.Styles().lineHeights)[line];
  } else {
    // The empty last line has no entry in the height table. With the caret there it is as high as
    // what would be typed next, otherwise as high as the style at the text's end.
    const bool caretAtEnd = editor->selectionStart == editor->textLength;
    const MeasuredEditStyle style = caretAtEnd ? StyleForTyping(editor) : editor.Text().StyleAt(editor->textLength);
    height = {static_cast<uint16_t>(style.lineHeight), static_cast<uint16_t>(style.ascent)};
  }
  height.height &= kLineHeightMask;
  return height;
}

int TopOfLine(const Editor& editor, int line) {
  const int tabled = editor->IsStyled() ? std::min<int>(line, editor->lineCount) : 0;
  int top = editor->destinationRect.top + (line - tabled) * HeightOfLine(editor, editor->lineCount).height;
  for (int above = 0; above < tabled; ++above) top += HeightOfLine(editor, above).height;
  return top;
}

Rect RectOfLines(const Editor& editor, LineRange lines) {
  return {Saturate<int16_t>(TopOfLine(editor, lines.first)), editor->destinationRect.left,
          Saturate<int16_t>(TopOfLine(editor, lines.end)), editor->destinationRect.right};
}

int LineAtV(const Editor& editor, int v) {
  const int last = LastLine(editor);
  int below = std::max(v - editor->destinationRect.top, 0);
  // The lower bound of 1 guards the division against a line height of 0.
  if (!editor->IsStyled()) return std::min(below / std::max<int>(editor->lineHeight, 1), last + 1);
  for (int line = 0; line <= last; ++line) {
    // With heights 12 and 20, a point 15 down leaves 3 after the first line and falls below 0 in
    // the second, so the answer is 1.
    below -= HeightOfLine(editor, line).height;
    if (below < 0) return line;
  }
  return last + 1;
}

int HOfOffset(const Editor& editor, int line, int offset) {
  const TextRange text = TextOfLine(editor, line);
  if (text.IsEmpty()) return HOfEmptyLine(editor);
  // The cap at the text's end puts an offset behind the line end byte at the right edge of the
  // visible text.
  return editor->destinationRect.left + JustificationShift(editor, text) +
         WidthOf(editor.Text(), {text.start, std::min(offset, text.end)});
}

Point PointOfPlace(const Editor& editor, TextPlace place) {
  const int line = LineOfPlace(editor, place);
  return {Saturate<int16_t>(TopOfLine(editor, line + 1)), Saturate<int16_t>(HOfOffset(editor, line, place.offset))};
}

TextPlace PlaceOnLine(const Editor& editor, int line, int h) {
  if (line < 0) return {0, true};
  // Below the text the place is the trailing one at the end, whatever `h` is.
  if (line > LastLine(editor)) return {editor->textLength, false};
  const TextRange text = TextOfLine(editor, line);
  return PlaceAtDistance(editor.Text(), text, h - editor->destinationRect.left - JustificationShift(editor, text));
}

TextPlace PlaceAtPoint(const Editor& editor, Point point) {
  const int line = point.v <= editor->destinationRect.top ? -1 : LineAtV(editor, point.v);
  const TextPlace place = PlaceOnLine(editor, line, point.h);
  editor->hitPoint = point;
  NoteEdge(editor, place.leading);
  return place;
}

TextPlace NotedPlace(const Editor& editor, int offset) { return {offset, (editor->hitEdge & kLeadingEdge) != 0}; }

void NoteEdge(const Editor& editor, bool leading) {
  // Just the one bit changes; the others in `hitEdge` are kept.
  editor->hitEdge = (editor->hitEdge & ~kLeadingEdge) | (leading ? kLeadingEdge : 0);
}

}  // namespace hvml::text_editing
