/*
 * Reads and changes the styles of a record's text, mostly those of its selection. Questions about
 * the whole selection go through CommonStyleOf, which folds the selected pieces into one style
 * plus the set of attributes that agree. Changes are built as a list of entries whose starts are
 * relative to the changed range, and Restyle turns that list into runs and stores them. The calls
 * that write leave a record that is not styled as it was.
 */
#include "toolbox/text_editing/styling.h"

#include "hvml/color.h"
#include "toolbox/text_editing/changes.h"
#include "toolbox/text_editing/display.h"
#include "toolbox/text_editing/style_table.h"

namespace hvml::text_editing {
namespace {

struct CommonStyle {
  EditTextStyle style;
  int mode = kStyleAll;  ///< The attributes that do not vary.
};

// Starts from the style for typing and folds the pieces in. The face keeps the bits that the
// pieces share; font, size and colour keep the typing style's values even where they vary, so
// `mode` must be consulted before they are relied on.
CommonStyle CommonStyleOf(const Editor& editor) {
  CommonStyle common = {StyleForTyping(editor).text};
  const EditTextStyle first = common.style;
  for (const auto piece : Pieces(editor.Text(), editor.Selection())) {
    const EditTextStyle& style = piece.style.text;
    common.style.face &= style.face;
    if (style.font != first.font) common.mode &= ~kStyleFont;
    if (style.size != first.size) common.mode &= ~kStyleSize;
    if (style.color != first.color) common.mode &= ~kStyleColor;
    // Faces that differ still count as continuous while they share a bit: bold and bold italic
    // give bold, but a further plain piece empties the common face and clears the mode bit. The
    // face must already be folded in when this is tested.
    if (style.face != first.face && common.style.face == kFacePlain) common.mode &= ~kStyleFace;
  }
  return common;
}

struct StyleChange {
  int mode;
  const EditTextStyle* only;
  EditTextStyle wanted;
  uint8_t commonFace;

  // Each attribute is matched against `only` by itself, so a piece with the sought font but
  // another size gets the new font and keeps its size.
  MeasuredEditStyle AppliedTo(EditTextStyle style) const {
    const auto change = [&](EditStyleMode bit, auto attribute, auto value) {
      if ((mode & bit) && (!only || only->*attribute == style.*attribute)) style.*attribute = value;
    };
    // Wanted bits that the whole selection shares go off, the others go on. Toggling bold over
    // bold and bold italic leaves plain and italic; with a plain piece among them the common face
    // lacks bold, so bold is set on all three.
    const uint8_t toggled = (style.face & ~wanted.face) | (wanted.face & ~commonFace);
    change(kStyleFont, &EditTextStyle::font, wanted.font);
    change(kStyleFace, &EditTextStyle::face, mode & kStyleToggleFace ? toggled : wanted.face);
    change(kStyleSize, &EditTextStyle::size, wanted.size);
    change(kStyleColor, &EditTextStyle::color, wanted.color);
    return Measured(style);
  }
};

/// Without `redraw` the lines too stay as they are, until the host has them recalculated.
void Restyle(const Editor& editor, TextRange range, StyleEntries styles, bool redraw) {
  // The new runs are prepared before the record is touched, so a failure here leaves the old ones
  // in place.
  const Result<Buffer<EditStyleRun>> runs = PrepareRuns(editor, range, range.Length(), styles);
  if (!runs) return;
  if (!redraw) return StoreRuns(editor, *runs);
  const Unmarked unmarked(editor);
  StoreRuns(editor, *runs);
  DrawLines(editor, UpdateLines(editor, range, range.Length()));
}

}  // namespace

void ReadStyleAt(const Editor& editor, int16_t offset, EditTextStyle* style, int16_t* lineHeight, int16_t* ascent) {
  const MeasuredEditStyle found = editor.Text().StyleAt(offset);
  *style = found.text;
  *lineHeight = found.lineHeight;
  *ascent = found.ascent;
  // An unstyled record reports black, whatever colour StyleAt found.
  if (!editor->IsStyled()) style->color = kBlackRgb;
}

bool ReadContinuousStyle(const Editor& editor, int16_t* mode, EditTextStyle* style) {
  const CommonStyle common = CommonStyleOf(editor);
  // Attributes that were not asked for cannot make the answer false. Asked for font and size where
  // the size varies, `mode` comes back with the font alone and the result is false.
  const int varying = *mode & kStyleAll & ~common.mode;
  *style = common.style;
  *mode &= ~varying;
  return varying == 0;
}

int32_t CountStyleRuns(const Editor& editor, int32_t start, int32_t end) {
  const TextRange range = editor.Clamped(start, end);
  const RunList runs = editor.Text().runs;
  // The runs at both ends count, so even an empty range gives 1.
  return RunOfOffset(runs, range.end) - RunOfOffset(runs, range.start) + 1;
}

StyleScrapHandle CopyStyles(const Editor& editor) {
  if (!editor->IsStyled()) return nullptr;
  const TextRange selection = editor.Selection();
  const int count = CountStyleRuns(editor, selection.start, selection.end);
  const StyleScrapHandle scrap = AllocateRecordHandle<EditStyleScrap>(count * sizeof(EditScrapEntry));
  if (!scrap) return nullptr;

  const StyledText text = editor.Text();
  size_t run = RunOfOffset(text.runs, selection.start);
  (*scrap)->count = static_cast<int16_t>(count);
  for (EditScrapEntry& entry : std::span((*scrap)->Entries(), count)) {
    // The first run may begin before the selection and is then clamped to 0: with a selection from
    // 5, runs that start at 3 and 9 get the starts 0 and 4.
    entry = {static_cast<uint32_t>(std::max(text.runs[run].start - selection.start, 0)), text.StyleOfRun(run)};
    ++run;
  }
  return scrap;
}

void PutStyle(const Editor& editor, int16_t mode, const EditTextStyle* style, bool redraw) {
  PutStyleWhere(editor, mode, nullptr, style, redraw);
}

void PutStyleWhere(const Editor& editor, int16_t mode, const EditTextStyle* only, const EditTextStyle* style,
                   bool redraw) {
  if (!editor->IsStyled()) return;
  const TextRange selection = editor.Selection();
  const EditTextStyle common = CommonStyleOf(editor).style;
  // With nothing selected `only` is ignored, and the change goes to the style for typing instead
  // of to any text.
  const StyleChange change = {mode, selection.IsEmpty() ? nullptr : only, *style, common.face};
  if (selection.IsEmpty()) return SetTypingStyle(editor, change.AppliedTo(common));

  Buffer<EditScrapEntry> entries;
  for (const auto piece : Pieces(editor.Text(), selection)) {
    const uint32_t start = piece.range.start - selection.start;
    // When an entry cannot be added the call ends before Restyle, so no part of the selection is
    // changed.
    if (!entries.Push({start, change.AppliedTo(piece.style.text)})) return;
  }
  Restyle(editor, selection, entries, redraw);
}

void UseStyleScrap(const Editor& editor, int32_t start, int32_t end, StyleScrapHandle styles, bool redraw) {
  const TextRange range = editor.Clamped(start, end);
  // A scrap that cannot be read, or that holds no entries, changes nothing.
  const Result<Buffer<EditScrapEntry>> entries = ReadStyleScrap(BytesOf(styles), range.Length());
  if (editor->IsStyled() && entries && !entries->empty()) Restyle(editor, range, *entries, redraw);
}

void ReplaceStyleRecord(const Editor& editor, EditStyleRecord** styles) {
  // The handle already in the record is turned away, because the release below would free the very
  // tables that are being installed.
  if (!editor->IsStyled() || !styles || styles == editor->styleRecord) return;
  ReleaseHandle(editor->styleRecord);
  editor->styleRecord = styles;
  // The new tables may have been made for another text.
  editor->lineCount = 0;
  CatchUpWithText(editor);
}

}  // namespace hvml::text_editing
