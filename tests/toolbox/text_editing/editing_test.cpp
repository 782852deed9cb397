#include "core/handles.h"
#include "harness/host_window.h"
#include "hvml/scrap.h"
#include "hvml/text_editing.h"
#include "imaging/shapes/paper.h"
#include "toolbox/text_editing/held_clipboard.h"

namespace hvml {
namespace {

using Range = std::pair<int, int>;
constexpr Rect kView = {4, 4, 84, 124};

/// An active record in the current port.
class Field : Pinned {
 public:
  explicit Field(std::string_view text, bool styled = false) {
    SetPortTextSize(13);
    edit_ = styled ? MakeStyledEditRecord(&kView, &kView) : MakeEditRecord(&kView, &kView);
    REQUIRE(edit_);
    ReplaceEditText(text.data(), text.size(), edit_);
    DrawEditRecord(&kView, edit_);
    ActivateEditRecord(edit_);
  }
  ~Field() { DestroyEditRecord(edit_); }

  operator EditHandle() const { return edit_; }
  EditRecord* operator->() const { return *edit_; }

  std::string Text() const { return std::string(AsText(BytesOf(ReadEditTextHandle(edit_)))); }
  Range Selection() const { return {(*edit_)->selectionStart, (*edit_)->selectionEnd}; }

  void Type(std::string_view keys) const {
    for (const char key : keys) EditRecordKey(key, edit_);
  }

  /// The face of each byte, as a digit.
  std::string Faces() const {
    std::string faces;
    for (int16_t offset = 0, height, ascent; offset < (*edit_)->textLength; ++offset) {
      EditTextStyle style;
      ReadEditStyleAt(offset, &style, &height, &ascent, edit_);
      faces += '0' + style.face;
    }
    return faces;
  }

  void Restyle(int start, int end, int mode, const EditTextStyle& style) const {
    SelectEditRange(start, end, edit_);
    PutEditStyle(mode, &style, true, edit_);
  }

  /// Just above the bottom of an offset's line.
  Point PointOf(int offset) const { return EditPointOfOffset(offset, edit_) - Point{2, 0}; }

 private:
  EditHandle edit_;
};

struct Desk : Started {
  /// Whether the changes so far have left what drawing the record afresh does.
  bool LooksRedrawn(const Field& field) const {
    const std::string shown = paper.Sketch();
    return shown == paper.SketchOf([&] { DrawEditRecord(&kView, field); });
  }

  Paper paper{130, 90};
};

void HoldShift(bool down) {
  BYTE keys[256] = {};
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

TEST_CASE_FIXTURE(Desk, "text is typed, wrapped, cut and pasted, and always looks as if drawn afresh") {
  for (const bool styled : {false, true}) {
    const Field field("", styled);
    CHECK(EditPointOfOffset(0, field).h == kView.left + 1);
    field.Type("\bthe quick brown fox jumps over the lazy dogg\b\r");
    CHECK(field.Text() == "the quick brown fox jumps over the lazy dog\r");
    CHECK(field->lineCount >= 2);
    CHECK(field->caretRect.top == kView.top + EditHeightBetweenLines(99, 0, field));
    CHECK(paper.Sketch().find('#') != std::string::npos);
    CHECK(LooksRedrawn(field));

    const std::string unselected = paper.Sketch();
    SelectEditRange(26, 4, field);
    CHECK(paper.Sketch() != unselected);
    CHECK(LooksRedrawn(field));
    CutEditSelection(field);
    CHECK(field.Text() == "the over the lazy dog\r");
    CHECK(GetScrapData(nullptr, kTextScrap, nullptr) == 22);
    CHECK(LooksRedrawn(field));

    SelectEditRange(0, 4, field);
    PasteIntoEdit(field);
    PutScrapData(3, kTextScrap, "up ");
    PasteStyledScrap(field);
    CHECK(field.Text() == "quick brown fox jumps up over the lazy dog\r");
    CHECK(field.Selection() == Range{25, 25});

    SelectEditRange(2, 5, field);
    InsertEditText("er", 2, field);
    CHECK(field.Text().starts_with("quicker brown"));
    CHECK(field.Selection() == Range{2, 5});
    CHECK(LooksRedrawn(field));

    EditFeatureFlag(kEditOutlineInactive, kSetEditFeature, field);
    DeactivateEditRecord(field);
    CHECK(LooksRedrawn(field));
  }
}

TEST_CASE_FIXTURE(Desk, "arrows move the caret, keep their column, and with shift extend the selection") {
  const Field field("0000\r0\r0000");
  const struct {
    EditKey key;
    bool shift;
    Range selection;
  } kSteps[] = {
      {kRightArrowKey, false, {11, 11}}, {kLeftArrowKey, false, {10, 10}}, {kUpArrowKey, false, {6, 6}},
      {kUpArrowKey, false, {3, 3}},      {kDownArrowKey, true, {3, 6}},    {kLeftArrowKey, true, {3, 5}},
      {kLeftArrowKey, false, {3, 3}},    {kUpArrowKey, false, {0, 0}},     {kLeftArrowKey, false, {0, 0}},
  };
  for (const auto& step : kSteps) {
    CAPTURE(&step - kSteps);
    HoldShift(step.shift);
    EditRecordKey(step.key, field);
    CHECK(field.Selection() == step.selection);
    CHECK(LooksRedrawn(field));
  }
}

TEST_CASE_FIXTURE(Desk, "points and offsets agree under every justification") {
  const Field field("one two three four five six seven\r\rend", true);
  field.Restyle(4, 7, kStyleSize, {.size = 22});
  for (const int16_t justification : {kJustifyLeft, kJustifyCenter, kJustifyRight}) {
    ChangeEditJustification(justification, field);
    ChangeEditJustification(2, field);
    CHECK(field->justification == justification);
    for (int offset = 0; offset <= field->textLength; ++offset) {
      CHECK(EditOffsetAtPoint(field.PointOf(offset), field) == offset);
    }
  }
  CHECK(field.PointOf(field->textLength).h == kView.right);
}

TEST_CASE_FIXTURE(Desk, "styles are set, toggled, typed in, copied and applied") {
  const Field field("abcdefgh", true);
  const int plainHeight = EditHeightBetweenLines(0, 0, field);
  field.Restyle(2, 4, kStyleFace, {.face = kFaceBold});
  field.Restyle(3, 6, kStyleFace | kStyleToggleFace, {.face = kFaceItalic});
  CHECK(field.Faces() == "00132200");
  field.Restyle(2, 4, kStyleFace | kStyleToggleFace, {.face = kFaceBold});
  CHECK(field.Faces() == "00022200");
  CHECK(CountEditStyleRuns(0, 8, field) == 3);

  field.Restyle(4, 6, kStyleSize | kStyleColor, {.size = 24, .color = kPureRed});
  CHECK(EditHeightBetweenLines(0, 0, field) > plainHeight);
  CHECK(LooksRedrawn(field));
  CHECK(paper.port->foreRgb == kBlackRgb);
  CHECK(paper.port->textSize == 13);

  SelectEditRange(3, 6, field);
  int16_t mode = kStyleAll;
  EditTextStyle common;
  CHECK_FALSE(ReadContinuousEditStyle(&mode, &common, field));
  CHECK(mode == (kStyleFont | kStyleFace));
  CHECK(common.face == kFaceItalic);

  SelectEditRange(2, 4, field);
  const OwnedHandleTo<EditStyleScrap> styles(CopySelectionStyles(field));
  InsertStyledEditText("XY", 2, styles.Get(), field);
  CHECK(field.Faces() == "0002022200");
  UseStyleScrapOnRange(0, 2, styles.Get(), true, field);
  CHECK(field.Faces() == "0202022200");

  field.Restyle(10, 10, kStyleFace, {.face = kFaceUnderline});
  field.Type("uv\b\bw");
  SelectEditRange(1, 3, field);
  field.Type("z");
  CHECK(field.Faces() == "0220222004");
  CHECK(LooksRedrawn(field));

  ReplaceEditStyleHandle(ReadEditStyleHandle(field), field);
  ReplaceEditText("new", 3, field);
  CHECK(field.Faces() == "000");
}

TEST_CASE_FIXTURE(Desk, "scrolling follows the caret and stops at the ends of the text") {
  const Field field("1\r2\r3\r4\r5\r6\r7\r8\r9");
  ChangeEditAutoView(true, field);
  field.Type("\r10");
  CHECK(EditPointOfOffset(field->textLength, field).v == kView.bottom);
  CHECK(LooksRedrawn(field));
  ScrollEditRecordPinned(0, -50, field);
  CHECK(EditPointOfOffset(field->textLength, field).v == kView.bottom);

  SelectEditRange(3, 14, field);
  ScrollEditRecord(9, 21, field);
  CHECK(LooksRedrawn(field));
  ScrollEditRecordPinned(-500, 500, field);
  CHECK(field->destinationRect == kView);
  CHECK(LooksRedrawn(field));
}

TEST_CASE_FIXTURE(Desk, "a copy reaches the private scrap even when the clipboard is held by another program") {
  const Field field("keep this");
  SelectEditRange(0, 4, field);
  {
    const HeldClipboard held;
    CutEditSelection(field);
  }
  CHECK(field.Text() == " this");
  PasteIntoEdit(field);
  CHECK(field.Text() == "keep this");
}

TEST_CASE_FIXTURE(Desk, "a copy too long for the private scrap empties it, and reaches the clipboard whole") {
  const Field field("ab");
  SelectEditRange(0, 2, field);
  CopyEditSelection(field);
  {
    const Field longer(std::string(32001, 'x'));
    SelectEditRange(0, 32001, longer);
    CopyEditSelection(longer);
  }
  CHECK(GetScrapData(nullptr, kTextScrap, nullptr) == 32001);
  SelectEditRange(1, 1, field);
  PasteIntoEdit(field);
  CHECK(field.Text() == "ab");
}

TEST_CASE_FIXTURE(Desk, "calls without work to do leave the record as it was") {
  const Field field("1234567");
  SelectEditRange(10, 5, field);
  CHECK(field.Selection() == Range{5, 7});

  SelectEditRange(3, 3, field);
  PutScrapData(4, kTextScrap, "kept");
  CutEditSelection(field);
  CHECK(field.Text() == "1234567");
  CHECK(GetScrapData(nullptr, kTextScrap, nullptr) == 4);

  for (const bool on : {false, true}) {
    ChangeEditAutoView(on, field);
    CHECK(EditFeatureFlag(kEditAutoView, 2, field) == on);
    CHECK(EditFeatureFlag(kEditAutoView, kTestEditFeature, field) == on);
  }

  int stored = 0;
  int given = 0;
  void* routine = &given;
  SwapEditHookRoutine(4, &routine, field);
  CHECK(routine == &given);
  SwapEditHookRoutine(3, &routine, field);
  CHECK(routine == nullptr);
  routine = &stored;
  SwapEditHookRoutine(3, &routine, field);
  CHECK(routine == &given);
}

TEST_CASE_FIXTURE(Desk, "a change that would make the text too long changes nothing") {
  const Field field("abc", true);
  const std::string large(kMaxEditTextLength, 'x');
  SelectEditRange(1, 2, field);
  ReplaceEditText(large.data(), -1, field);
  InsertEditText(large.data(), large.size() - 2, field);
  PutScrapData(large.size(), kTextScrap, large.data());
  PasteStyledScrap(field);
  CHECK(field.Text() == "abc");
  CHECK(field.Selection() == Range{1, 2});
}

TEST_CASE_FIXTURE(Desk, "the caret blinks once its interval has passed") {
  const Field field("abc");
  const std::string shown = paper.Sketch();
  field->caretTime = CurrentTicks() - GetCaretBlinkInterval();
  EditRecordIdle(field);
  CHECK_FALSE(field->caretShown);
  CHECK(paper.Sketch() != shown);
  CHECK(LooksRedrawn(field));
}

TEST_CASE_FIXTURE(Desk, "text in a box is wrapped and justified inside it") {
  const auto inkIn = [&](const Rect& rect) {
    return paper.Mismatches([&](int h, int v) { return Contains(rect, PointAt(h, v)) ? kRgbBits : paper.Rgb(h, v); });
  };
  SetPortTextSize(13);
  DrawTextInBox("ab", 2, &kView, kJustifyRight);
  CHECK(inkIn({4, 90, 24, 124}) == inkIn(paper.Bounds()));
  DrawTextInBox("many many many many many many", 29, &kView, kJustifyLeft);
  CHECK(inkIn({22, 4, 84, 124}) > 0);
  CHECK(inkIn(kView) == inkIn(paper.Bounds()));
}

TEST_CASE_FIXTURE(Started, "keys typed in a host's window reach a record as the characters they type") {
  const HostWindow window;
  const Field field("");
  DrainEvents();
  const bool hadNumLock = GetKeyState(VK_NUMLOCK) & 1;
  if (!hadNumLock) TypeKey(VK_NUMLOCK);
  constexpr BYTE kKeys[] = {VK_NUMPAD1, VK_ADD, VK_NUMPAD2, VK_F1, VK_DECIMAL, VK_NUMPAD5, VK_F2, 'P', VK_LEFT};
  for (const BYTE key : kKeys) TypeKey(key);
  if (!hadNumLock) TypeKey(VK_NUMLOCK);
  // The host types what has a key code; the other keys, such as the function keys, type nothing.
  for (size_t keys = 0; keys < std::size(kKeys);) {
    const InputEvent event = AwaitEvent(kKeyDownMask);
    REQUIRE(event.kind == kKeyDownEvent);
    if (event.Character() == VK_NUMLOCK && event.KeyCode() == 0) continue;
    ++keys;
    if (event.KeyCode() != 0) EditRecordKey(event.Character(), field);
  }
  CHECK(field.Text() == "1+2.5p");
  CHECK(field.Selection() == Range{5, 5});
}

TEST_CASE_FIXTURE(Started, "clicks place the caret, select words and extend, and a drag selects") {
  const HostWindow window;
  const Field field("one two three");
  const auto click = [&](int offset, bool extend, bool quickly) {
    field->clickTime = CurrentTicks() - (quickly ? 0 : 2 * GetDoubleClickInterval());
    EditRecordClick(field.PointOf(offset), extend, field);
    return field.Selection();
  };
  CHECK(click(5, false, false) == Range{5, 5});
  CHECK(click(5, false, true) == Range{4, 7});
  CHECK(click(10, true, false) == Range{4, 10});
  CHECK(click(5, true, false) == Range{5, 10});

  PlaceMouse(OnScreen(window.native, field.PointOf(9).h, field.PointOf(9).v));
  PressMouse();
  REQUIRE(PumpUntil([] { return IsButtonDownNow(); }));
  const EditRecord* record = field.operator->();
  const TestThread hand([&] {
    Eventually([&] { return record->clickOffset == -1; });
    ReleaseMouse();
  });
  CHECK(click(1, false, false) == Range{1, 9});
}

}  // namespace
}  // namespace hvml
