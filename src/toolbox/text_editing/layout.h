// Where a record's lines and offsets lie in its port.
//
// The line numbered as the line count is the empty one that follows a final line end, or that an empty text has.
#pragma once

#include "toolbox/text_editing/editor.h"

namespace hvml::text_editing {

/// From `first` up to `end`.
struct LineRange {
  int first;
  int end;
};

/// Brings the lines up to date now that `replaced` has given way to `length` bytes. Answers those to draw again.
LineRange UpdateLines(const Editor& editor, TextRange replaced, int length);
void RecalculateLines(const Editor& editor);

int LineOfPlace(const Editor& editor, TextPlace place);
int LastLine(const Editor& editor);
/// Without its line end.
TextRange TextOfLine(const Editor& editor, int line);

EditLineHeight HeightOfLine(const Editor& editor, int line);
int TopOfLine(const Editor& editor, int line);
/// Cut short where the coordinates end.
Rect RectOfLines(const Editor& editor, LineRange lines);
/// 0 above the text, and one more than the last line below it.
int LineAtV(const Editor& editor, int v);

/// Where an offset lies on a line that holds it.
int HOfOffset(const Editor& editor, int line, int offset);
/// At the bottom of its line.
Point PointOfPlace(const Editor& editor, TextPlace place);
TextPlace PlaceOnLine(const Editor& editor, int line, int h);
/// Notes the point and the edge that it hit in the record.
TextPlace PlaceAtPoint(const Editor& editor, Point point);

/// An offset, on the edge that the record noted last.
TextPlace NotedPlace(const Editor& editor, int offset);
void NoteEdge(const Editor& editor, bool leading);

}  // namespace hvml::text_editing
