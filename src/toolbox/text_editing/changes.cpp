/*
 * Changes a record's text together with its style runs, line starts and selection. An edit first
 * prepares the new runs, then swaps the bytes, and stores the runs only after both have succeeded,
 * so a failure up to there leaves the old text with its old runs. Typing, deleting and pasting go
 * through ReplaceAndDraw, which also moves the caret, redraws and scrolls, while ReplaceText sets
 * up the whole record anew. Copying fills both the clipboard and the private scrap in low memory,
 * and each paste call reads one of them.
 */
#include "toolbox/text_editing/changes.h"

#include "core/low_memory/low_memory.h"
#include "hvml/scrap.h"
#include "toolbox/text_editing/display.h"
#include "toolbox/text_editing/style_table.h"

namespace hvml::text_editing {
namespace {

constexpr size_t kLargestPrivateScrap = 32000;

/// Nothing for a length that no text can have.
std::optional<std::string_view> TextOf(const void* text, int32_t length) {
  // Callers give up on an empty answer before they touch the record.
  if (length < 0 || length > kMaxEditTextLength) return std::nullopt;
  return std::string_view(static_cast<const char*>(text), length);
}

Error SpliceBytes(const Editor& editor, TextRange replaced, std::string_view bytes) {
  // The new bytes may be some of the old ones.
  Buffer<char> text;
  if (!text.Assign(editor.Text().text) || !text.Replace(replaced.start, replaced.Length(), bytes)) {
    return Error::kOutOfMemory;
  }
  // Growing the handle is the step that can fail here, so it comes before the copy, while the old
  // bytes and length still stand.
  TRY(Reserve(editor->text, text.size()));
  std::ranges::copy(text, editor->text.Data<char>());
  // The handle is at least this large by now, so this only trims what Reserve added to spare.
  ResizeHandle(editor->text, text.size());
  editor->textLength = static_cast<int16_t>(text.size());
  return Error::kNone;
}

/// Leaves the selection as it is, and answers the lines to draw again.
Result<LineRange> Splice(const Editor& editor, TextRange replaced, std::string_view bytes, StyleEntries styles) {
  // The range lies inside the text, so the difference is not negative. With 100 bytes, 10 replaced
  // and 20 new, the sum tested is 110.
  if (editor->textLength - replaced.Length() + bytes.size() > kMaxEditTextLength) return Error::kBadParameter;
  const int length = static_cast<int>(bytes.size());
  // Runs are worked out while the old text is in place, and stored only once the bytes are in. A
  // deletion brings no bytes, so its styles are dropped.
  const Buffer<EditStyleRun> runs =
      TRY(PrepareRuns(editor, replaced, length, styles.first(length ? styles.size() : 0)));
  TRY(SpliceBytes(editor, replaced, bytes));
  StoreRuns(editor, runs);
  return UpdateLines(editor, replaced, length);
}

/// Puts the caret after the new bytes, with this typing style.
void ReplaceAndDraw(const Editor& editor, TextRange replaced, std::string_view bytes, StyleEntries styles,
                    std::optional<MeasuredEditStyle> typingStyle = std::nullopt) {
  {
    // The highlight must come off while the old selection is stored, since it is computed from the
    // record. The scope ends before the scrolling, which takes the marks off and puts them back by
    // itself.
    const Unmarked unmarked(editor);
    const Result<LineRange> changed = Splice(editor, replaced, bytes, styles);
    if (!changed) return;
    // Replacing 5 to 9 with three bytes puts the caret at 8.
    const int caret = replaced.start + static_cast<int>(bytes.size());
    editor.StoreSelection({caret, caret});
    SetTypingStyle(editor, typingStyle);
    NoteEdge(editor, bytes.ends_with(kLineEndKey));
    // Up and down arrows aim for this column, so they start from where the new text ended.
    editor.Extension().caretH = PointOfPlace(editor, NotedPlace(editor, caret)).h;
    DrawLines(editor, *changed);
  }
  ScrollSelectionIntoView(editor);
}

void StoreInPrivateScrap(std::string_view text) {
  if (!gLowMemory.textScrap) gLowMemory.textScrap = AllocateHandle(0);
  // Text that is too long or could not be copied is recorded with length 0, so no part of it
  // passes for the whole. 32000 bytes are kept, 32001 are not.
  const bool stored =
      text.size() <= kLargestPrivateScrap && !Failed(SetHandleBytes(text.data(), gLowMemory.textScrap, text.size()));
  gLowMemory.textScrapLength = static_cast<int16_t>(stored ? text.size() : 0);
}

/// Null when the clipboard has none.
OwnedHandle ScrapOfType(FourCc type) {
  // A size of zero and a negative result both count as having none, and the handle is then freed
  // with its owner.
  OwnedHandle data(AllocateHandle(0));
  return data && GetScrapData(data.Get(), type, nullptr) > 0 ? std::move(data) : OwnedHandle();
}

}  // namespace

void CatchUpWithText(const Editor& editor) {
  const int length = editor->textLength;
  // The runs know the length they were made for. If that was 10 and the text now has 14, four
  // bytes are added at 10. If it was 14 and the text has 10, the range from 10 to 14 is taken out.
  if (const int styled = TextLengthOf(editor.Text().runs); styled != length) {
    const int common = std::min(styled, length);
    if (const auto runs = PrepareRuns(editor, {common, styled}, length - common, {})) StoreRuns(editor, *runs);
  }
  // The last line start equals the text's length when the lines are up to date.
  if (editor.Lines().back() != length) RecalculateLines(editor);
}

void Type(const Editor& editor, std::string_view text) {
  // One entry at offset 0 covers the whole of the new text.
  const EditScrapEntry style = {0, StyleForTyping(editor)};
  ReplaceAndDraw(editor, editor.Selection(), text, {&style, 1});
}

void Delete(const Editor& editor, TextRange range) {
  // A backspace at the very start of the text arrives as an empty range and ends here.
  if (range.IsEmpty()) return;
  // What is typed in the place of a run's first bytes keeps their style.
  const StyledText text = editor.Text();
  const size_t run = RunOfOffset(text.runs, range.start);
  // With runs starting at 0 and 5, deleting 5 to 8 keeps the second run's style for typing, while
  // deleting 6 to 8 clears the typing style. The style is copied into the optional, because the
  // text's tables change during the edit.
  const bool startsRun = text.runs[run].start == range.start;
  ReplaceAndDraw(editor, range, {}, {}, startsRun ? std::optional(text.StyleOfRun(run)) : std::nullopt);
}

void ReplaceText(const Editor& editor, const void* text, int32_t length) {
  const std::optional<std::string_view> bytes = TextOf(text, length);
  if (!bytes) return;
  const EditScrapEntry style = {0, Measured(editor.PortStyle())};
  const TextRange all = {0, editor->textLength};
  // Both steps that can fail come before the caret, runs, lines and selection are touched.
  const Result<Buffer<EditStyleRun>> runs = PrepareRuns(editor, all, length, {&style, 1});
  if (!runs || Failed(SpliceBytes(editor, all, *bytes))) return;

  // The caret is removed by the rectangle stored when it was shown, so it does not matter that the
  // text is already new.
  HideCaret(editor);
  StoreRuns(editor, *runs);
  RecalculateLines(editor);
  editor.StoreSelection({length, length});
  SetTypingStyle(editor, std::nullopt);
  ShowCaret(editor);
}

void InsertText(const Editor& editor, const void* text, int32_t length) {
  InsertStyledText(editor, text, length, nullptr);
}

void InsertStyledText(const Editor& editor, const void* text, int32_t length, StyleScrapHandle styles) {
  const std::optional<std::string_view> bytes = TextOf(text, length);
  const Result<Buffer<EditScrapEntry>> entries = ReadStyleScrap(BytesOf(styles), length);
  // Both inputs are checked before the marks come off, so a bad length or style scrap changes
  // nothing on the screen.
  if (!bytes || !entries) return;
  const Unmarked unmarked(editor);
  const int at = editor->selectionEnd;
  if (const Result<LineRange> changed = Splice(editor, {at, at}, *bytes, *entries)) DrawLines(editor, *changed);
}

void ClearSelection(const Editor& editor) { Delete(editor, editor.Selection()); }

void CopySelection(const Editor& editor) {
  const std::string_view text = editor.Text().Bytes(editor.Selection());
  // An empty selection leaves the clipboard and the private scrap as they were.
  if (text.empty()) return;
  PutScrapData(text.size(), kTextScrap, text.data());
  StoreInPrivateScrap(text);
}

void CutSelection(const Editor& editor) {
  // Copying reads the selected bytes, so it must come before they are deleted.
  CopySelection(editor);
  ClearSelection(editor);
}

void PastePrivateScrap(const Editor& editor) {
  // The private scrap holds no styles, so its text takes the style for typing.
  Type(editor, AsText(BytesOf(gLowMemory.textScrap).first(gLowMemory.textScrapLength)));
}

void PasteClipboard(const Editor& editor) {
  const OwnedHandle styles = editor->IsStyled() ? ScrapOfType(kStyleScrap) : OwnedHandle();
  const OwnedHandle data = ScrapOfType(kTextScrap);
  // Without text the selection stays, even if the clipboard has styles.
  if (!data) return;
  const std::string_view text = AsText(BytesOf(data.Get()));
  const Result<Buffer<EditScrapEntry>> entries = ReadStyleScrap(BytesOf(styles.Get()), text.size());
  if (!entries) return;
  // Text that comes without styles is treated as if it were typed.
  entries->empty() ? Type(editor, text) : ReplaceAndDraw(editor, editor.Selection(), text, *entries);
}

}  // namespace hvml::text_editing
