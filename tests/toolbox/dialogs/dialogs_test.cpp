/*
 * Builds dialog, alert, control, item-list and picture resources in memory, makes dialogs from
 * them and checks what comes back for keys, clicks and repaints. The fixtures stack up: on top of
 * Started come the resources, and on top of those a dialog that is brought to the front. A modal
 * run blocks the test's thread, so a second thread waits for the loop and then supplies the input.
 * Filters and event routines are functions without captures, which is why they report through
 * static or global variables.
 */
#include "hvml/dialogs.h"

#include <cctype>

#include "harness/host_window.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/color.h"
#include "hvml/components.h"
#include "hvml/resources.h"
#include "hvml/shapes.h"
#include "toolbox/dialogs/templates.h"

namespace hvml {
namespace {

// Item numbers start at 1 and must follow the order of the table in ItemList. The last one,
// kRight, is 11 and so doubles as the number of items in the tests below.
enum Item : int16_t { kOk = 1, kCancel, kCheck, kRadio, kLabel, kFirstField, kSecondField, kIcon, kUser, kBar, kRight };
constexpr int16_t kId = 128;
constexpr int32_t kReference = 0x52454621;
// A Rect runs top, left, bottom, right, so this one is 20 high and 40 wide. OnScreen takes x
// before y instead: the click at (70, 140) falls inside it.
constexpr Rect kUserRect = {130, 60, 150, 100};
/// A dialog of an OK button and one edit field.
constexpr int16_t kFormId = 130;
enum FormItem : int16_t { kFormOk = 1, kFormField };

Bytes ItemList() {
  using namespace std::string_view_literals;
  // The texts with a zero byte need the sv suffix, because a plain literal would end at that zero
  // and give empty data. The bytes 0x00 0x80 make 128, the number of the control resource kId.
  const std::tuple<Rect, int, std::string_view> items[] = {
      {{160, 200, 185, 280}, kButtonDialogItem, "OK"},
      {{160, 100, 185, 180}, kButtonDialogItem, "Cancel"},
      {{10, 60, 28, 160}, kCheckBoxDialogItem, "Check"},
      {{10, 170, 28, 280}, kRadioDialogItem | kDisabledDialogItem, "Radio"},
      {{35, 60, 65, 280}, kStaticTextDialogItem | kDisabledDialogItem, "Open ^0, not ^0?"},
      {{70, 60, 90, 280}, kEditTextDialogItem, ""},
      {{100, 60, 120, 280}, kEditTextDialogItem, "old"},
      {{100, 10, 132, 42}, kIconDialogItem, "\0\1"sv},
      {kUserRect, kUserDialogItem, ""},
      {{130, 110, 131, 111}, kControlDialogItem, "\0\x80"sv},
      {{165, 10, 185, 90}, kRightTextDialogItem, "Right"},
  };
  BigEndian list;
  // The count word holds the number of items less one, so 11 announces twelve items where eleven
  // follow. The reader has to stop at the end of the bytes, which the check of CountDialogItems
  // against kRight confirms.
  list.U16(std::size(items));  // One more than there are.
  // Data of odd length gets a zero byte, so that the next item starts at an even offset: "Check"
  // has 5 characters and one filler, "Cancel" has 6 and none.
  for (const auto& [rect, type, data] : items)
    list.U32(0).Raw(StoredRect(rect).bytes).U8(type).U8(data.size()).Text(data).Zeros(data.size() % 2);
  return list.bytes;
}

// The order has to match FormItem, and the count word of 1 means two items. Both data lengths, 2
// and 0, are even, so no filler is written.
Bytes FormItemList() {
  BigEndian list;
  list.U16(1).U32(0).Raw(StoredRect({60, 110, 85, 190}).bytes).U8(kButtonDialogItem).U8(2).Text("OK");
  list.U32(0).Raw(StoredRect({20, 10, 40, 190}).bytes).U8(kEditTextDialogItem).U8(0);
  return list.bytes;
}

// The item's data is the number of the picture resource to draw. The item is 40 by 40 while that
// picture's frame is 16 by 16, a difference that the test of appended items relies on.
Bytes PictureItemList() {
  return BigEndian().U16(0).U32(0).Raw(StoredRect({5, 20, 45, 60}).bytes).U8(kPictureDialogItem).U8(2).U16(kId).bytes;
}

// Clips to a 16 by 16 frame and then paints the whole of it. The clip region's size of 10 counts
// its own two bytes and the 8 of the rectangle; with another size the next opcode would be looked
// for in the wrong place.
Bytes BlackSquare() {
  constexpr int kVersionOne = 0x1101, kClip = 0x01, kPaintRect = 0x31, kEnd = 0xFF;
  const Bytes frame = StoredRect({0, 0, 16, 16}).bytes;
  return BigEndian()
      .U16(0)
      .Raw(frame)
      .U16(kVersionOne)
      .U8(kClip)
      .U16(10)
      .Raw(frame)
      .U8(kPaintRect)
      .Raw(frame)
      .U8(kEnd)
      .bytes;
}

std::vector<TestResource> DialogResources() {
  // The parameter is an lvalue reference because the chained calls hand back a reference to the
  // temporary they started from, which lives until the full expression ends.
  const auto add = [](FourCc type, BigEndian& fields) { return TestResource{type, kId, fields.bytes}; };
  const Rect bounds = {100, 100, 300, 400};
  // The first dialog has its title length at offset 20 and "Hi" at 21 and 22, so the zero after it
  // is the filler that brings the placement word to the even offset 24. The form's dialog ends
  // after an empty title and has no placement. The control ends after its 18 fixed bytes, without
  // a title. No alert is stored under kId + 1, and the test of repeated alerts depends on that.
  return {
      add("DLOG"_cc, StoredRect(bounds)
                         .U16(kDialogBoxWindow)
                         .U16(0x100)
                         .Zeros(2)
                         .U32(kReference)
                         .U16(kId)
                         .U8(2)
                         .Text("Hi")
                         .U8(0)
                         .U16(dialogs::kAlertOnMainScreen)),
      add("ALRT"_cc, StoredRect(bounds).U16(kId).U16(0)),
      add("CNTL"_cc, StoredRect({0, 0, 16, 150}).U16(3).U16(0x100).U16(10).U16(0).U16(kScrollBarControl)),
      {"DITL"_cc, kId, ItemList()},
      {"DITL"_cc, kId + 1, PictureItemList()},
      {"DLOG"_cc, kFormId,
       StoredRect({100, 100, 200, 300}).U16(kDialogBoxWindow).U16(0x100).Zeros(2).U32(0).U16(kFormId).U8(0).bytes},
      {"DITL"_cc, kFormId, FormItemList()},
      {"ALRT"_cc, kFormId, StoredRect({100, 100, 200, 300}).U16(kFormId).U16(0).bytes},
      {"PICT"_cc, kId, BlackSquare()},
  };
}

// The member is built after the Started base and destroyed before it, so the resources exist just
// while that base does.
struct WithResources : Started {
  const TestResourceFile resources{DialogResources()};
};

struct WithDialog : WithResources {
  // A cancel of 0 stands for a dialog without a cancel item. The first parameter text is what ^0
  // in the label turns into. The dialog goes to the front because HitOf runs the dialog that is
  // there. If REQUIRE fails, the constructor has not finished, so the destructor does not run for
  // a null dialog.
  explicit WithDialog(int16_t id = kId, int16_t cancel = kCancel) {
    const PString name = PString::From("this");
    StoreParamTexts(&name, nullptr, nullptr, nullptr);
    dialog = MakeDialogFromTemplate(id, nullptr, nullptr);
    REQUIRE(dialog);
    native = NativeHandleFromWindow(dialog);
    BringToFront(native);
    MarkDefaultDialogItem(dialog, kOk);
    MarkCancelDialogItem(dialog, cancel);
  }
  // Runs before the base lets the resources go. A dialog that was closed still has to be
  // destroyed, so a test may close its dialog but must not destroy it.
  ~WithDialog() { DestroyDialogWindow(dialog); }

  /// The hit that ends the modal loop, for input that another thread makes once it runs.
  int HitOf(std::function<void()> input, DialogFilter* filter = nullptr) const {
    // The loop below blocks this thread, so the input has to come from another one. Waiting for
    // inModalLoop keeps that input from arriving before there is a loop to report it.
    const TestThread user([&] {
      Eventually([&] { return (*AsDialog(dialog)->items)->inModalLoop; });
      CountDialogItems(dialog);  // Gets the lock only once the loop waits.
      input();
    });
    // No item has the number 0, so a loop that stores nothing cannot be mistaken for a hit.
    int16_t item = 0;
    RunFrontDialogModally(filter, &item);
    return item;
  }

  std::string TextOf(int16_t item) const {
    PString text;
    ReadDialogItemText(DialogItemHandle(dialog, item), &text);
    return std::string(text.View());
  }

  ToolboxWindow dialog;
  HWND native;
};

/// Another window may hold the clipboard open for a moment, as Wine's own clipboard manager does after a change.
bool OpenClipboardSoon() {
  // After a true result the clipboard stays open for this thread, and the caller has to close it.
  return Eventually([] { return OpenClipboard(nullptr); });
}

// Gives an empty string both when the clipboard cannot be opened and when it holds no text. The
// data handle belongs to the clipboard, so it is unlocked after the copy but not freed.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboardSoon()) return text;
  if (const HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void ReplaceClipboardText(std::string_view text) {
  REQUIRE(OpenClipboardSoon());
  EmptyClipboard();
  // The block is movable because SetClipboardData asks for that, and one byte longer than the text
  // for the terminator. Once SetClipboardData succeeds the system owns the block, which is why
  // nothing here frees it.
  if (const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    *std::ranges::copy(text, static_cast<char*>(GlobalLock(data))).out = '\0';
    GlobalUnlock(data);
    SetClipboardData(CF_TEXT, data);
  }
  CloseClipboard();
}

// Fills exactly the user item's rectangle, so a snapshot of that area is one colour if the routine
// ran. The 16-bit 0xFFFF component shows up there as 0xFF.
void PaintRed(ToolboxWindow, int16_t) {
  constexpr RgbColor kRed = {0xFFFF, 0, 0};
  SetForeRgb(&kRed);
  PaintRectShape(&kUserRect);
}

// The same rectangle as the icon's entry in ItemList, so turning the icon into a user item does
// not move it.
constexpr Rect kIconRect = {100, 10, 132, 42};

void PaintBlue(ToolboxWindow, int16_t) {
  constexpr RgbColor kBlue = {0, 0, 0xFFFF};
  SetForeRgb(&kBlue);
  PaintRectShape(&kIconRect);
}

TEST_CASE_FIXTURE(WithDialog, "a dialog from resources has its items, and draws them") {
  CHECK(CountDialogItems(dialog) == kRight);
  // Only the first ^0 of the label is replaced; the second one stays as it is written.
  CHECK(TextOf(kLabel) == "Open this, not ^0?");
  int16_t type = 0;
  Rect rect = {};
  // Outputs that are not wanted are passed as null.
  ReadDialogItem(dialog, kRadio, &type, nullptr, nullptr);
  CHECK(type == (kRadioDialogItem | kDisabledDialogItem));
  ReadDialogItem(dialog, kBar, nullptr, nullptr, &rect);
  // The item list gives the bar a rectangle of one by one at (130, 110). The expected size comes
  // from the control resource, 16 by 150, so the bottom is 130 + 16 = 146 and the right edge 110 +
  // 150 = 260.
  CHECK(rect == Rect{130, 110, 146, 260});
  CHECK(ReadControlValue(DialogItemControl(dialog, kBar)) == 3);

  // The drawing routine travels in the parameter for the item's handle, hence the bit_cast of a
  // function pointer.
  ChangeDialogItem(dialog, kUser, kUserDialogItem, std::bit_cast<Handle>(&PaintRed), &kUserRect);
  PaintDialog(dialog);
  CHECK(PumpUntil([&] { return Snapshot(native).IsAll(kUserRect, 0xFF0000); }));

  // An item that becomes a user item gets a control that draws with the new routine.
  ChangeDialogItem(dialog, kIcon, kUserDialogItem, std::bit_cast<Handle>(&PaintBlue), &kIconRect);
  ReadDialogItem(dialog, kIcon, &type, nullptr, nullptr);
  CHECK(type == kUserDialogItem);
  CHECK((*DialogItemControl(dialog, kIcon))->procId == kUserItemControl);
  PaintDialog(dialog);
  CHECK(PumpUntil([&] { return Snapshot(native).IsAll(kIconRect, 0x0000FF); }));

  const Handle field = DialogItemHandle(dialog, kFirstField);
  ChangeDialogItemTextC(field, "plain");
  CHECK(TextOf(kFirstField) == "plain");
  ChangeDialogItemTextC(field, nullptr);
  CHECK(TextOf(kFirstField) == "plain");
  // This case and the next two all have a first byte of 'p', which is 112 as a length. Here the
  // text ends after 7 characters, and those 7 are the expected result.
  ChangeDialogItemText(field, reinterpret_cast<const PString*>("pliteral"));  // A literal, stored with a "p" in front.
  CHECK(TextOf(kFirstField) == "literal");
  // The parentheses select the constructor of a count and a character, so this is 112 times "x"
  // and not the two letters "px".
  const PString full = PString::From(std::string('p', 'x'));  // As long as a literal's mark says.
  ChangeDialogItemText(field, &full);
  CHECK(TextOf(kFirstField) == std::string('p', 'x'));
  // The 114 characters are cut to 112 by the length byte alone, so the byte after them is a "y"
  // and not a terminator. Exactly 112 must come back.
  PString longer = PString::From(std::string('p', 'x') + "yy");  // Its terminator lies beyond the mark's length.
  longer.length = 'p';
  ChangeDialogItemText(field, &longer);
  CHECK(TextOf(kFirstField) == std::string('p', 'x'));

  // Numbers outside the items are kept, but no item is touched for them.
  for (const int16_t item : {0, -1, kRight + 1}) {
    CAPTURE(item);
    MarkDefaultDialogItem(dialog, item);
    MarkCancelDialogItem(dialog, item);
  }
  // Item numbers count from 1 but these fields hold indexes from 0, with -1 for none. The check
  // comes after the loop, so it sees what the last number, kRight + 1, has left.
  CHECK(AsDialog(dialog)->defaultItem == -1);
  CHECK(AsDialog(dialog)->cancelItem == -1);
  // Takes away kRight and kBar. The first point, 135 down and 120 across, was inside the bar and
  // now hits nothing; the second is in the user item, which is still there.
  RemoveTrailingDialogItems(dialog, 2);
  CHECK(FindItemIndexAtPoint(dialog, {135, 120}) == -1);
  CHECK(FindItemIndexAtPoint(dialog, {135, 70}) == kUser - 1);
}

// The hits build on one another: the field with the focus and the typed text carry over from one
// modal run to the next. The filter passAll returns false, so it sees events but leaves them to
// the loop.
TEST_CASE_FIXTURE(WithDialog, "typing, Tab, clicks, Return and Escape give the right hits") {
  SelectEditItemRange(dialog, kFirstField, 0, 0);
  const auto passAll = [](ToolboxWindow, InputEvent*, int16_t*) -> Flag { return false; };
  CHECK(HitOf([] { TypeKey('A'); }, passAll) == kFirstField);
  CHECK(HitOf([] { TypeKey(VK_OEM_PERIOD); }, passAll) == kFirstField);
  // Tab is no hit by itself, so the loop goes on until the "B" reaches the second field. That
  // field held "old" and ends up as just "b", so the move by Tab must have selected its text.
  CHECK(HitOf([] { TypeKey(VK_TAB), TypeKey('B'); }, passAll) == kSecondField);
  CHECK(HitOf([] { TypeKey(VK_RETURN); }, passAll) == kOk);
  CHECK(TextOf(kFirstField) == "a.");
  CHECK(TextOf(kSecondField) == "b");
  CHECK(HitOf([] { TypeKey(VK_ESCAPE); }) == kCancel);

  // Ctrl+C copies what is selected in a field, and presses no item; only the cancel key then ends the loop.
  ReplaceClipboardText("");
  SelectEditItemRange(dialog, kFirstField, 0, INT16_MAX);
  // A field copies nothing while another window holds the clipboard open, so the copy is awaited without opening it.
  const auto copyThenCancel = [] {
    // Read before the keys go down; a number read later could already include the copy, and the
    // wait would then see no change. Had Ctrl+C pressed an item, the loop would have ended with
    // that item and not with kCancel.
    const DWORD before = GetClipboardSequenceNumber();
    PressKey(VK_CONTROL);
    TypeKey('C');
    ReleaseKey(VK_CONTROL);
    Eventually([&] { return GetClipboardSequenceNumber() != before; });
    TypeKey(VK_ESCAPE);
  };
  CHECK(HitOf(copyThenCancel, passAll) == kCancel);
  CHECK(ClipboardText() == "a.");
  // The point is x 70, y 18, inside the check box, which spans 60 to 160 across and 10 to 28 down.
  CHECK(HitOf([&] { ClickExactly(OnScreen(native, 70, 18)); }) == kCheck);
  CHECK(HitOf([&] { ClickExactly(OnScreen(native, 70, 140)); }) == kUser);
}

// The cancel item is 0 because the default, kCancel, is 2 and would mark the form's edit field.
struct WithForm : WithDialog {
  WithForm() : WithDialog(kFormId, 0) {}
};

TEST_CASE_FIXTURE(WithForm, "no field of a new dialog has the focus until the host selects one") {
  static int16_t focused;
  const auto noteFocus = [](ToolboxWindow dialog, InputEvent*, int16_t*) -> Flag {
    focused = AsDialog(dialog)->focusedEditIndex;
    return false;
  };
  constexpr std::string_view kTyped = "hello world";
  // The virtual key code of a letter is its capital in ASCII, so 'h' is typed with the key 'H'. No
  // Shift is held, and the text still arrives in lower case.
  const auto type = [](char c) { TypeKey(c == ' ' ? VK_SPACE : static_cast<BYTE>(std::toupper(c))); };
  // The keys reach the dialog's window, and its loop, but no field; Return still presses the default item.
  focused = 99;
  const auto typeAllThenReturn = [&] {
    for (const char c : kTyped) type(c);
    TypeKey(VK_RETURN);
  };
  CHECK(HitOf(typeAllThenReturn, noteFocus) == kFormOk);
  CHECK(focused == -1);
  CHECK(TextOf(kFormField) == "");

  // Each key typed into the field is a hit of it.
  SelectEditItemRange(dialog, kFormField, 0, 0);
  // One hit ends the loop, so the 11 characters take 11 modal runs, and the focus has to survive
  // from one to the next.
  for (const char c : kTyped) CHECK(HitOf([&] { type(c); }, noteFocus) == kFormField);
  CHECK(focused == kFormField - 1);
  CHECK(TextOf(kFormField) == kTyped);
}

TEST_CASE_FIXTURE(WithDialog, "a filter that takes an event and names an item ends the loop with it") {
  const auto takeZOrClick = [](ToolboxWindow, InputEvent* event, int16_t* item) -> Flag {
    const bool isZ = event->Character() == 'Z' || event->Character() == 'z';
    const bool taken = (event->kind == kKeyDownEvent && isZ) || event->kind == kMouseDownEvent;
    if (taken) *item = kCheck;
    return taken;
  };
  // Whatever the filter does not end, the cancel key does.
  const auto orCancel = [&](std::function<void()> input) {
    // Captures the input by value, because the parameter is gone by the time the returned function
    // runs. The Escape turns a filter that fails to end the loop into a wrong result, kCancel,
    // instead of an endless wait.
    return [this, input] {
      input();
      if (!Eventually([&] { return !(*AsDialog(dialog)->items)->inModalLoop; })) TypeKey(VK_ESCAPE);
    };
  };
  // Keys reach the loop as events while the dialog itself has the focus, not one of its items.
  SetFocus(native);
  CHECK(HitOf(orCancel([] { TypeKey('Z'); }), takeZOrClick) == kCheck);
  // The point (20, 180) lies in the kRight text, yet the hit is kCheck, the item that the filter
  // names.
  CHECK(HitOf(orCancel([&] { ClickExactly(OnScreen(native, 20, 180)); }), takeZOrClick) == kCheck);
}

TEST_CASE_FIXTURE(WithDialog, "only the front dialog's own updates and activations, and input, are its events") {
  const HostWindow host({320, 20, 360, 120});
  BringToFront(native);
  REQUIRE(FrontToolboxWindow() == dialog);
  // Clears what making and raising the windows has queued, so that the updates looked at below
  // come from the two invalidations.
  DrainEvents();
  InvalidateRect(host.native, nullptr, true);
  InvalidateRect(native, nullptr, true);
  bool hostUpdated = false, dialogUpdated = false;
  // An update comes for the frontmost window that needs one, again and again until it is answered.
  CHECK(PumpUntil([&] {
    InputEvent update;
    if (!GetNextInputEvent(kUpdateMask, &update)) return false;
    const ToolboxWindow window = WindowOf(update);
    (window == dialog ? dialogUpdated : hostUpdated) = true;
    CHECK(IsEventForFrontDialog(&update) == (window == dialog));
    // An empty update region answers the update. Without this the frontmost window's update would
    // keep coming and the other window would not get its turn.
    MakeRegionEmpty(window->updateRegion);
    return hostUpdated && dialogUpdated;
  }));

  const struct {
    EventKind kind;
    ToolboxWindow window;
    bool isFor;
  } cases[] = {
      {kUpdateEvent, dialog, true},   {kActivateEvent, dialog, true}, {kActivateEvent, host.window, false},
      {kKeyDownEvent, nullptr, true}, {kKeyUpEvent, nullptr, true},   {kAutoKeyEvent, nullptr, true},
      {kMouseUpEvent, nullptr, true}, {kNullEvent, nullptr, false},   {kDiskEvent, nullptr, false},
  };
  // Update and activate events carry their window in the message, so they are judged by it. Key
  // and mouse events carry none and count for the front dialog; null and disk events do not count.
  for (const auto& [kind, window, isFor] : cases) {
    CAPTURE(kind);
    const InputEvent event = {.kind = kind, .message = window ? ToWords(window) : 'a'};
    CHECK(IsEventForFrontDialog(&event) == isFor);
  }
}

TEST_CASE_FIXTURE(WithResources, "a dialog keeps the reference value that it was made with") {
  const Rect bounds = {100, 100, 200, 300};
  const Handle items = ResourceByTypeAndIdInChain("DITL"_cc, kId + 1);
  const ToolboxWindow made =
      MakeDialogWindow(nullptr, &bounds, nullptr, true, kDialogBoxWindow, nullptr, false, 0x12345678, items);
  REQUIRE(made);
  CHECK(GetWindowReference(made) == 0x12345678);
  DestroyDialogWindow(made);

  const ToolboxWindow stored = MakeDialogFromTemplate(kId, nullptr, nullptr);
  REQUIRE(stored);
  CHECK(GetWindowReference(stored) == kReference);
  DestroyDialogWindow(stored);
}

TEST_CASE_FIXTURE(WithResources, "a dialog that its filter closes or destroys ends the modal loop") {
  const HostWindow host;
  struct Case {
    bool destroys, onEvent;
    int16_t named, result;
  };
  // Static so that the filter, which cannot capture, can read the case being run.
  static Case current;
  // A filter that names no item, on a null event or on the first event there is, and one that does.
  const Case cases[] = {
      {true, false, 0, -1},
      {true, true, 0, -1},
      {true, false, kFormOk, kFormOk},
      {false, false, 0, -1},
      {false, true, kFormOk, kFormOk},
  };
  for (const Case& c : cases) {
    CAPTURE(c.destroys);
    CAPTURE(c.onEvent);
    CAPTURE(c.named);
    current = c;
    const ToolboxWindow dialog = MakeDialogFromTemplate(kFormId, nullptr, nullptr);
    REQUIRE(dialog);
    BringToFront(NativeHandleFromWindow(dialog));
    // Makes the dialog's port current, so that ending the dialog has to put another one in its
    // place; the host's is expected afterwards.
    SetCurrentPort(AsPort(&dialog->port));
    // Leaves an update pending, so that the filter gets an event other than a null one to act on.
    if (c.onEvent) InvalidateRect(NativeHandleFromWindow(dialog), nullptr, true);
    int16_t item = 0;
    RunFrontDialogModally(
        [](ToolboxWindow dialog, InputEvent* event, int16_t* item) -> Flag {
          if (current.onEvent && event->kind == kNullEvent) return false;
          current.destroys ? DestroyDialogWindow(dialog) : CloseDialogWindow(dialog);
          *item = current.named;
          return true;
        },
        &item);
    CHECK(item == c.result);
    CHECK(IsWindowEnabled(host.native));
    CHECK(GetCurrentPort(nullptr) == AsPort(host.Port()));
    // A closed dialog still exists and is destroyed here; one that the filter destroyed must not
    // be touched again.
    if (!c.destroys) DestroyDialogWindow(dialog);
  }
  // An alert is destroyed once only.
  for (const bool destroys : {true, false}) {
    current = {destroys, false, 0, -1};
    // This filter returns false and names no item, so the loop cannot learn of the end from its
    // answer and has to notice by itself that the alert is gone.
    CHECK(RunPlainAlert(kId, [](ToolboxWindow alert, InputEvent*, int16_t*) -> Flag {
            current.destroys ? DestroyDialogWindow(alert) : CloseDialogWindow(alert);
            return false;
          }) == -1);
    CHECK(IsWindowEnabled(host.native));
  }
}

/// How the filter of the next test ends its dialog, and what it has seen.
struct Ending {
  bool destroys;
  int16_t named;
  bool clicks;  ///< Over a click on the field, rather than a key typed into it.
  HWND native = nullptr;
  bool focused = false;
  bool ended = false;
  int callsAfter = 0;
};
Ending gEnding;

/// Gives the field the keyboard at the first chance, and ends the dialog over the first key typed into the field or
/// click on it.
Flag EndOverKeyInField(ToolboxWindow dialog, InputEvent* event, int16_t* item) {
  // Any call after the end is counted and otherwise ignored, because the dialog may be freed by
  // then. The test expects the count to stay 0.
  if (gEnding.ended) {
    ++gEnding.callsAfter;
    return false;
  }
  if (!gEnding.focused) {
    // Stored before focused is set, since the thread that makes the input waits for focused and
    // then uses this handle.
    gEnding.native = NativeHandleFromWindow(dialog);
    BringToFront(gEnding.native);
    SelectEditItemRange(dialog, kFormField, 0, 0);
    gEnding.focused = true;
  }
  if (event->kind != (gEnding.clicks ? kMouseDownEvent : kKeyDownEvent)) return false;
  gEnding.ended = true;
  // From here on the dialog may no longer exist, so what follows touches only gEnding and the
  // caller's item.
  gEnding.destroys ? DestroyDialogWindow(dialog) : CloseDialogWindow(dialog);
  *item = gEnding.named;
  return true;
}

// Skipped in an ordinary run; the test after it starts a child program that runs this one by name.
// The name has no spaces, so it fits the command line as one word.
TEST_CASE_FIXTURE(WithResources, "filter-ends-dialog-over-field" * doctest::skip()) {
  const HostWindow host;
  // The front dialog run modally with its port current, as a host that has drawn in it runs it, and each kind of alert.
  const std::function<int16_t()> runs[] = {
      [] {
        const ToolboxWindow dialog = MakeDialogFromTemplate(kFormId, nullptr, nullptr);
        REQUIRE(dialog);
        BringToFront(NativeHandleFromWindow(dialog));
        SetCurrentPort(AsPort(&dialog->port));
        int16_t item = 0;
        RunFrontDialogModally(EndOverKeyInField, &item);
        if (!gEnding.destroys) DestroyDialogWindow(dialog);
        return item;
      },
      [] { return RunPlainAlert(kFormId, EndOverKeyInField); },
      [] { return RunErrorAlert(kFormId, EndOverKeyInField); },
      [] { return RunInfoAlert(kFormId, EndOverKeyInField); },
      [] { return RunWarningAlert(kFormId, EndOverKeyInField); },
  };
  for (size_t run = 0; run < std::size(runs); ++run) {
    for (const bool clicks : {false, true}) {
      // With five ways to run and two kinds of input, these four pairs give 40 cases. A named 0
      // means that the filter names no item, for which the run must return -1.
      for (const auto& [destroys, named] :
           {std::pair{true, 0}, {true, int{kFormOk}}, {false, 0}, {false, int{kFormOk}}}) {
        CAPTURE(run);
        CAPTURE(clicks);
        CAPTURE(destroys);
        CAPTURE(named);
        // The members left out take their defaults, which resets focused, ended and callsAfter for
        // the next case.
        gEnding = {destroys, static_cast<int16_t>(named), clicks};
        const TestThread user([] {
          Eventually([] { return gEnding.focused; });
          gEnding.clicks ? ClickExactly(OnScreen(gEnding.native, 100, 30)) : TypeKey('A');
        });
        CHECK(runs[run]() == (named ? named : -1));
        CHECK(gEnding.ended);
        CHECK(gEnding.callsAfter == 0);
        CHECK(IsWindowEnabled(host.native));
        // The port of a dialog that has gone is never current again.
        CHECK(GetCurrentPort(nullptr) == AsPort(host.Port()));
        // A failed CHECK does not stop the loops, so the port is set again to keep one failure
        // from spreading to the next case.
        SetCurrentPort(AsPort(host.Port()));
      }
    }
  }
}

/// The field hands the key or the click to the filter while the loop waits for an event, and the loop must not look at
/// the dialog again once the filter has ended it: the test build's memory hides a look at a freed dialog that the
/// library as it ships does not survive.
TEST_CASE_FIXTURE(TempFolder, "a filter that ends its dialog over a key or a click in a field ends the loop there") {
  for (const bool shipped : {false, true}) {
    CAPTURE(shipped);
    const std::string program = shipped ? CopyBesideShippedLibrary(FolderPath(), "ending") : ThisProgram();
    // A separate process keeps a crash from taking this program down and turns it into an exit
    // code other than 0. The option -ns lifts the skip. A name that matches no test also exits
    // with 0, so the test above must be renamed in both places.
    const ChildProgram ending("ending -m -nv -ns -tc=filter-ends-dialog-over-field", program, FolderPath().c_str());
    CHECK(ending.ExitCode() == 0);
  }
}

// The front window is the host's, so the call returns without a loop and the 7 stays in place.
TEST_CASE_FIXTURE(Started, "a window that is no dialog is not run") {
  const HostWindow host;
  int16_t item = 7;
  RunFrontDialogModally(nullptr, &item);
  CHECK(item == 7);
}

TEST_CASE_FIXTURE(WithDialog, "outside the modal loop hits go to the event routine") {
  static int hit;
  static bool updated;
  // Static variables keep their values between runs, so both are set here and not where they are
  // declared.
  hit = 0;
  updated = false;
  StoreDialogEventRoutine(dialog, [](InputEvent* event, ToolboxWindow, int16_t item) {
    if (event->kind == kMouseDownEvent) hit = item;
    if (event->kind == kUpdateEvent) updated = true;
  });
  InvalidateRect(native, nullptr, true);
  CHECK(PumpUntil([] { return updated; }));
  // The point (240, 170) is inside the OK button. No modal loop runs, so pumping the messages is
  // what brings the click to the routine.
  ClickExactly(OnScreen(native, 240, 170));
  CHECK(PumpUntil([] { return hit == kOk; }));
}

TEST_CASE_FIXTURE(WithDialog, "an event routine that closes its dialog over a click leaves no closed port current") {
  static bool closed;
  closed = false;
  StoreDialogEventRoutine(dialog, [](InputEvent* event, ToolboxWindow dialog, int16_t item) {
    if (event->kind != kMouseDownEvent || item != kUser) return;
    CloseDialogWindow(dialog);
    closed = true;
  });
  // Closing the dialog has to move the current port away from this one. The fixture destroys the
  // dialog later, so its port can still be named in the last check.
  SetCurrentPort(AsPort(&dialog->port));
  ClickExactly(OnScreen(native, 70, 140));
  REQUIRE(PumpUntil([] { return closed; }));
  CHECK(GetCurrentPort(nullptr) != AsPort(&dialog->port));
}

TEST_CASE_FIXTURE(WithResources, "a repeated alert counts its stages and leaves nothing behind") {
  static HWND shown;
  static ComponentInstance icon;
  const auto dismiss = [](ToolboxWindow alert, InputEvent*, int16_t* item) -> Flag {
    // Both values are noted while the alert is open, because afterwards the dialog can no longer
    // be asked for them.
    shown = NativeHandleFromWindow(alert);
    icon = ReadControlComponent((*DialogItemControl(alert, kRight))->next);
    *item = kCancel;
    return true;
  };
  for (int stage = 0; stage < 4; ++stage) {
    CHECK(RunWarningAlert(kId, dismiss) == kCancel);
    // Four runs of the same alert must give stages 0, 1, 2 and 3, the number of runs before each.
    CHECK(ReadAlertStage() == stage);
    CHECK_FALSE(IsWindow(shown));
    // Rules out that there was no component at all, in which case the next check would say nothing
    // about cleaning up. That check asks a closed instance for its version and expects the error
    // for a bad instance.
    CHECK(icon != ComponentId::kNone);
    CHECK(ComponentVersion(icon) == Widen(Error::kBadInstance));
  }
  // There is an item list with this number but no alert, so the result is 0.
  CHECK(RunPlainAlert(kId + 1, nullptr) == 0);
}

TEST_CASE_FIXTURE(WithDialog, "an appended picture is drawn below the dialog, which grows") {
  constexpr Rect kFrame = {0, 0, 16, 16};
  const Handle items = ResourceByTypeAndIdInChain("DITL"_cc, kId + 1);
  // A copy, because appending changes the port's rectangle.
  const Rect before = dialog->port.portRect;
  AppendDialogItems(dialog, items, kAppendItemsBelow);
  REQUIRE(CountDialogItems(dialog) == kRight + 1);
  // The picture item is 45 - 5 = 40 high, and 10 more are left below it.
  CHECK(dialog->port.portRect.Height() == before.Height() + 40 + 10);
  // The left edge is the item's own 20, but the top is the old bottom edge: the item's own top of
  // 5 is not added.
  const Rect drawn = Offset(kFrame, 20, before.bottom);
  CHECK(PumpUntil([&] { return Snapshot(native).IsAll(drawn, 0); }));
  // The square to the right of the picture has no black, so the picture keeps its 16 by 16 size
  // and is not stretched to the 40 by 40 item.
  CHECK(Snapshot(native).Count(Offset(drawn, 16, 0), 0) == 0);
}

TEST_CASE_FIXTURE(Started, "Escape and Ctrl-period typed in a host's window are cancel keys, and Delete is none") {
  const HostWindow host;
  const auto typed = [](std::initializer_list<BYTE> held, BYTE key) {
    DrainEvents();
    for (const BYTE modifier : held) PressKey(modifier);
    TypeKey(key);
    for (const BYTE modifier : held) ReleaseKey(modifier);
    // A held Shift arrives as a key event of its own before the key that is meant, so such events
    // are passed over.
    InputEvent event = AwaitEvent(kKeyDownMask);
    while (event.Character() == VK_SHIFT) event = AwaitEvent(kKeyDownMask);
    return event;
  };
  const struct {
    std::initializer_list<BYTE> held;
    BYTE key;
    bool cancels;
  } cases[] = {
      {{}, VK_ESCAPE, true},          {{VK_CONTROL}, VK_OEM_PERIOD, true}, {{}, VK_DELETE, false},
      {{VK_SHIFT}, VK_DELETE, false}, {{}, VK_OEM_PERIOD, false},          {{VK_CONTROL}, 'C', false},
  };
  for (const auto& expected : cases) {
    CAPTURE(expected.key);
    const InputEvent event = typed(expected.held, expected.key);
    REQUIRE(event.kind == kKeyDownEvent);
    CHECK(IsCancelKeyEvent(&event) == expected.cancels);
  }

  // The search for a queued cancel key passes over Delete.
  DrainEvents();
  TypeKey(VK_DELETE);
  TypeKey(VK_ESCAPE);
  // Goes on until no keyboard message waits in the Windows queue, so that both keys have become
  // events before the search. The peek leaves the messages where they are.
  PumpUntil([] {
    MSG waiting;
    return !PeekMessageA(&waiting, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE);
  });
  InputEvent found = {};
  CHECK(FindQueuedCancelKey(&found));
  // The character and the key code of Escape are both 0x1B, one in each byte.
  CHECK(found.message == 0x1B1B);
  // The Escape was taken out by the first search, and the Delete that is still queued does not
  // count. Null is accepted for the event.
  CHECK_FALSE(FindQueuedCancelKey(nullptr));
}

}  // namespace
}  // namespace hvml
