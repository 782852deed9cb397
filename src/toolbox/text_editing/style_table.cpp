/*
 * Maintains the style tables of a styled record. A change of runs takes two steps: PrepareRuns
 * does what can fail, adding styles and making room, and StoreRuns then copies the result in
 * without a way to fail. The typing style is kept apart from the runs, in the null style's scrap,
 * until it is replaced or cleared.
 */
#include "toolbox/text_editing/style_table.h"

#include "support/checked.h"

namespace hvml::text_editing {
namespace {

EditStyleScrap& NullStyleOf(const Editor& editor) { return **(*editor.Styles().nullStyle)->scrap; }

Result<int16_t> FindOrAddStyle(const Editor& editor, MeasuredEditStyle style) {
  // A style that arrives without a usable height or ascent is measured from its font, before the
  // search, so that it can match an entry already measured.
  if (style.lineHeight <= 0 || style.ascent <= 0) style = Measured(style.text);
  EditStyleRecord& record = editor.Styles();
  const std::span known(*record.styles, record.styleCount);
  if (const auto found = std::ranges::find(known, style, &EditStyleEntry::style); found != known.end()) {
    // The count stops at its maximum instead of wrapping.
    found->useCount = Saturate<int16_t>(found->useCount + 1);
    return static_cast<int16_t>(found - known.begin());
  }
  // Runs refer to styles by a signed 16-bit index, which the count must not outgrow.
  if (record.styleCount == INT16_MAX) return Error::kOutOfMemory;
  TRY(Reserve(record.styles, (known.size() + 1) * sizeof(EditStyleEntry)));
  (*record.styles)[record.styleCount] = {1, style};
  return record.styleCount++;
}

}  // namespace

Result<Buffer<EditStyleRun>> PrepareRuns(const Editor& editor, TextRange replaced, int length, StyleEntries styles) {
  if (!editor->IsStyled()) return Buffer<EditStyleRun>();
  Buffer<EditStyleRun> inserted;
  for (const EditScrapEntry& entry : styles) {
    const int16_t index = TRY(FindOrAddStyle(editor, entry.style));
    if (!inserted.Push({static_cast<int16_t>(entry.start), index})) return Error::kOutOfMemory;
  }
  // The record's own runs are still the old ones after this. With no entries in `styles`, the new
  // bytes continue the style before them.
  Buffer<EditStyleRun> runs = TRY(SpliceRuns(editor.Text().runs, replaced, length, inserted));
  TRY(Reserve(editor->styleRecord, sizeof(EditStyleRecord) + runs.size() * sizeof(EditStyleRun)));
  return runs;
}

void StoreRuns(const Editor& editor, RunList runs) {
  if (!editor->IsStyled()) return;
  std::ranges::copy(runs, editor.Styles().Runs());
  // The end mark is stored but not counted.
  editor.Styles().runCount = static_cast<int16_t>(runs.size() - 1);
}

std::optional<MeasuredEditStyle> TypingStyle(const Editor& editor) {
  if (!editor->IsStyled() || NullStyleOf(editor).count == 0) return std::nullopt;
  return NullStyleOf(editor).Entries()->style;
}

void SetTypingStyle(const Editor& editor, std::optional<MeasuredEditStyle> style) {
  if (!editor->IsStyled()) return;
  // The count of 1 or 0 is what tells whether a typing style is set; the entry's old contents stay
  // behind when it is cleared.
  NullStyleOf(editor).count = style.has_value();
  if (style) *NullStyleOf(editor).Entries() = {0, *style};
}

MeasuredEditStyle StyleForTyping(const Editor& editor) {
  const TextRange selection = editor.Selection();
  if (!selection.IsEmpty()) return editor.Text().StyleAt(selection.start);
  // At offset 0 this asks for the style at -1, which RunOfOffset answers with the first run.
  return TypingStyle(editor).value_or(editor.Text().StyleAt(selection.start - 1));
}

}  // namespace hvml::text_editing
