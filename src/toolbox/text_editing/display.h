// Drawing a record: its text, and over that its marks, which are the caret and the selection's highlight.
#pragma once

#include "toolbox/text_editing/layout.h"

namespace hvml::text_editing {

void HideCaret(const Editor& editor);
/// Only in an active record without a selection.
void ShowCaret(const Editor& editor);

/// Takes the marks off until the end of the scope, so that text can be changed and drawn.
class [[nodiscard]] Unmarked : Pinned {
 public:
  explicit Unmarked(const Editor& editor);
  ~Unmarked();

 private:
  const Editor& editor_;
};

/// Changes the selection, inverting only what differs. The typing style follows.
void MoveSelection(const Editor& editor, TextRange selection);

/// The marks must be off.
void DrawLines(const Editor& editor, LineRange lines);

// The calls.

void DrawArea(const Editor& editor, const Rect* area);
void DrawTextInBox(const void* text, int32_t length, const Rect* box, int16_t justification);
void Activate(const Editor& editor);
void Deactivate(const Editor& editor);
void BlinkCaret(const Editor& editor);

void Scroll(const Editor& editor, int16_t dh, int16_t dv);
void ScrollPinned(const Editor& editor, int16_t dh, int16_t dv);
/// These two act only with kEditAutoView.
void ScrollSelectionIntoView(const Editor& editor);
void ScrollPlaceIntoView(const Editor& editor, TextPlace place);

}  // namespace hvml::text_editing
