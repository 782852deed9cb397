// Changing a record's text. Each change is made whole, or not at all.
#pragma once

#include "toolbox/text_editing/editor.h"

namespace hvml::text_editing {

/// Mends the runs and the lines if they were made for a text of another length, as after a failure.
void CatchUpWithText(const Editor& editor);

/// Puts text in the place of the selection, in the style for typing, and the caret after it.
void Type(const Editor& editor, std::string_view text);
/// Leaves the caret in its place.
void Delete(const Editor& editor, TextRange range);

// The calls.

void ReplaceText(const Editor& editor, const void* text, int32_t length);
void InsertText(const Editor& editor, const void* text, int32_t length);
void InsertStyledText(const Editor& editor, const void* text, int32_t length, StyleScrapHandle styles);
void ClearSelection(const Editor& editor);
void CopySelection(const Editor& editor);
void CutSelection(const Editor& editor);
void PastePrivateScrap(const Editor& editor);
void PasteClipboard(const Editor& editor);

}  // namespace hvml::text_editing
