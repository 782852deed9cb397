/*
 * Connects the text editing calls to the routines that carry them out. A call on a record goes
 * through Entry, which turns the trailing record handle into a leading Editor, and the table of
 * rows is what the dispatcher gets to see. The small routines here check or convert arguments
 * where a call and the inner routines differ, or reach a field directly.
 */
#include "core/dispatch/serve.h"
#include "toolbox/text_editing/changes.h"
#include "toolbox/text_editing/display.h"
#include "toolbox/text_editing/input.h"
#include "toolbox/text_editing/records.h"
#include "toolbox/text_editing/styling.h"

namespace hvml::text_editing {
namespace {

// As many as the bits of the feature word.
constexpr int kFeatureCount = 32;

template <auto kRoutine>
struct Entry;

/// A call takes the record last; its routine takes the editor first. A null record is ignored.
template <typename Result, typename... Arguments, Result (*kRoutine)(const Editor&, Arguments...)>
struct Entry<kRoutine> {
  // A null record answers a value-initialized result, such as 0 or a null handle, and does nothing
  // more. CatchUpWithText comes before the routine, so that each routine served this way starts
  // from a record that has been through it.
  static Result Run(Arguments... arguments, EditHandle edit) {
    if (!edit) return Result();
    const Editor editor(edit);
    CatchUpWithText(editor);
    return kRoutine(editor, arguments...);
  }
};

// A routine whose first parameter is not `const Editor&` matches no definition of Entry and does
// not compile here.
template <auto kCall, auto kRoutine>
constexpr Row ServeEditing = Serve<kCall, Entry<kRoutine>::Run>;

// Hands out the record's own handle, not a copy. DestroyEditRecord still frees it.
Handle TextHandle(const Editor& editor) { return editor->text; }
EditStyleRecord** StyleHandle(const Editor& editor) { return editor->IsStyled() ? editor->styleRecord : nullptr; }
void StoreSessionValue(const Editor& editor, uint32_t value) { editor.Extension().inputSessionValue = value; }

void Justify(const Editor& editor, int16_t justification) {
  // A value out of range leaves the record as it was. Line breaks depend on the width and not on
  // the justification, so the line table stays valid.
  if (justification >= kJustifyLeft && justification <= kJustifyCenter) editor->justification = justification;
}

int16_t FeatureFlag(const Editor& editor, int16_t feature, int16_t action) {
  // Has to precede the shifts below, since shifting a 32-bit value by a negative count or by 32
  // and more is undefined.
  if (feature < 0 || feature >= kFeatureCount) return 0;
  const bool wasSet = editor.Has(static_cast<EditFeature>(feature));
  if (action == kSetEditFeature) editor.Extension().features |= 1u << feature;
  if (action == kClearEditFeature) editor.Extension().features &= ~(1u << feature);
  // The state from before the call. An action that neither sets nor clears just reads the flag.
  return wasSet;
}

void SetAutoView(const Editor& editor, bool on) {
  FeatureFlag(editor, kEditAutoView, on ? kSetEditFeature : kClearEditFeature);
}

void SwapHook(const Editor& editor, int16_t hook, void** routine) {
  // The hooks that a record keeps. For another number the call changes nothing, not even the
  // caller's variable.
  constexpr int16_t kStoredHooks[] = {0, 1, 2, 3, 6, 7};
  if (std::ranges::count(kStoredHooks, hook) == 0) return;
  void* const old = editor.Extension().hooks[hook];
  // The caller's variable ends up with the former routine, so a second call with the same variable
  // puts it back.
  editor.Extension().hooks[hook] = std::exchange(*routine, old);
}

int16_t OffsetAtPoint(const Editor& editor, Point point) {
  // PlaceAtPoint also notes the point and the edge in the record, so this query changes what
  // NotedPlace answers afterwards.
  return static_cast<int16_t>(PlaceAtPoint(editor, point).offset);
}

Point PointOfOffset(const Editor& editor, int16_t offset) {
  // The leading edge means that an offset where a line wraps gives the start of the lower line,
  // not the end of the upper one.
  return PointOfPlace(editor, {std::clamp<int>(offset, 0, editor->textLength), true});
}

int32_t HeightBetweenLines(const Editor& editor, int32_t lastLine, int32_t firstLine) {
  const int count = editor->lineCount;
  return TopOfLine(editor, std::clamp(lastLine, -1, count - 1) + 1) -
         TopOfLine(editor, std::clamp(firstLine, 0, count));
}

// Rows that use Serve directly bypass Entry, with its null check and its catching up.
// DestroyEditRecord therefore checks for null itself.
constexpr Row kRows[] = {
    Serve<hvml::MakeEditRecord, MakeEditRecord>,
    Serve<hvml::MakeStyledEditRecord, MakeStyledEditRecord>,
    Serve<hvml::DestroyEditRecord, DestroyEditRecord>,
    ServeEditing<ChangeEditJustification, Justify>,
    ServeEditing<ChangeEditAutoView, SetAutoView>,
    ServeEditing<EditFeatureFlag, FeatureFlag>,
    ServeEditing<SwapEditHookRoutine, SwapHook>,

    ServeEditing<ReplaceEditText, ReplaceText>,
    ServeEditing<ReadEditTextHandle, TextHandle>,
    ServeEditing<InsertEditText, InsertText>,
    ServeEditing<InsertStyledEditText, InsertStyledText>,
    ServeEditing<ClearEditSelection, ClearSelection>,
    ServeEditing<CutEditSelection, CutSelection>,
    ServeEditing<CopyEditSelection, CopySelection>,
    ServeEditing<PasteIntoEdit, PastePrivateScrap>,
    ServeEditing<PasteStyledScrap, PasteClipboard>,

    ServeEditing<ActivateEditRecord, Activate>,
    ServeEditing<DeactivateEditRecord, Deactivate>,
    ServeEditing<EditRecordIdle, BlinkCaret>,
    ServeEditing<EditRecordKey, PressKey>,
    ServeEditing<EditRecordClick, Click>,
    ServeEditing<SelectEditRange, Select>,

    ServeEditing<DrawEditRecord, DrawArea>,
    Serve<hvml::DrawTextInBox, DrawTextInBox>,
    ServeEditing<RecalculateEditLines, RecalculateLines>,
    ServeEditing<EditOffsetAtPoint, OffsetAtPoint>,
    ServeEditing<EditPointOfOffset, PointOfOffset>,
    ServeEditing<EditHeightBetweenLines, HeightBetweenLines>,
    ServeEditing<ScrollEditRecord, Scroll>,
    ServeEditing<ScrollEditRecordPinned, ScrollPinned>,
    ServeEditing<ScrollSelectionIntoEditView, ScrollSelectionIntoView>,

    ServeEditing<ReadEditStyleAt, ReadStyleAt>,
    ServeEditing<ReadContinuousEditStyle, ReadContinuousStyle>,
    ServeEditing<CountEditStyleRuns, CountStyleRuns>,
    ServeEditing<PutEditStyle, PutStyle>,
    ServeEditing<PutEditStyleEx, PutStyleWhere>,
    ServeEditing<CopySelectionStyles, CopyStyles>,
    ServeEditing<UseStyleScrapOnRange, UseStyleScrap>,
    ServeEditing<ReadEditStyleHandle, StyleHandle>,
    ServeEditing<ReplaceEditStyleHandle, ReplaceStyleRecord>,

    ServeEditing<StoreEditInputSessionValue, StoreSessionValue>,
    Answer<ReleaseEditInputSession>,
    Answer<EditSelector1NoOp>,
    Answer<EditSelector42Zero>,
};

}  // namespace
}  // namespace hvml::text_editing

namespace hvml {

// A constant at namespace scope is private to its source file unless it is declared extern, and
// the dispatcher has to link to this one.
extern constexpr SelectorGroup kTextEditingSelectors = text_editing::kRows;

}  // namespace hvml
