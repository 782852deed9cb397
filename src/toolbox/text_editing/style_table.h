// A styled record's tables: its styles, its runs, and the style that typing takes.
#pragma once

#include "toolbox/text_editing/editor.h"

namespace hvml::text_editing {

using StyleEntries = std::span<const EditScrapEntry>;

/// The record's runs as they will be once `replaced` has given way to `length` bytes in these styles, with room made
/// for them. None for a plain record.
Result<Buffer<EditStyleRun>> PrepareRuns(const Editor& editor, TextRange replaced, int length, StyleEntries styles);
void StoreRuns(const Editor& editor, RunList runs);

/// Nothing unless one has been set.
std::optional<MeasuredEditStyle> TypingStyle(const Editor& editor);
/// A plain record ignores this.
void SetTypingStyle(const Editor& editor, std::optional<MeasuredEditStyle> style);
/// That of the selection's first byte; at a caret, the typing style or else that of the byte before.
MeasuredEditStyle StyleForTyping(const Editor& editor);

}  // namespace hvml::text_editing
