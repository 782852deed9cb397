/*
 * Checks controls by comparing two views of each: the record behind its handle and the native
 * window that shows it. The tests change one side, through the control calls or through messages
 * to the window, and read the other. Pop-ups add a third party, the menu list, where their menu is
 * found by its id.
 */
#include "hvml/controls.h"

#include "harness/host_window.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/menus.h"

namespace hvml {
namespace {

struct WithWindow : Started, HostWindow {
  // Runs before the HostWindow base is destroyed, so the controls go while their window still
  // exists.
  ~WithWindow() { DestroyWindowControls(window); }

  // The value starts at 0 and the maximum is 10. A pop-up takes its menu's id through the minimum.
  ControlHandle Make(int16_t procId, Rect rect = {100, 10, 120, 200}, std::string_view text = "", int16_t minimum = 0) {
    const PString title = PString::From(text);
    return MakeControl(window, &rect, &title, true, 0, minimum, 10, procId, 0);
  }
};

HWND NativeOf(ControlHandle control) {
  // Stays null if the call stores no window.
  HWND native = nullptr;
  control_component::GetNativeWindow(ReadControlComponent(control), &native);
  return native;
}

TEST_CASE_FIXTURE(WithWindow, "a control's record and its window agree") {
  const ControlHandle button = Make(kPushButtonControl, {100, 10, 120, 200}, "A&B\xC9");
  REQUIRE(button);
  // In the text of a native button, a single "&" would underline the next letter, so it is
  // doubled; the ellipsis becomes three full stops.
  CHECK((*button)->title.View() == "A&&B...");
  // A push button of height 20 grows to 25, by 2 above and 3 below.
  CHECK((*button)->rect == Rect{98, 10, 123, 200});
  CHECK(FindControlForHostWindow(NativeOf(button)) == button);
  ChangeControlHighlight(button, 254);
  CHECK_FALSE(IsWindowEnabled(NativeOf(button)));

  const ControlHandle bar = Make(kScrollBarControl);
  ChangeControlValue(bar, 15);
  // The value 15 is held to the maximum of 10.
  CHECK(GetScrollPos(NativeOf(bar), SB_CTL) == 10);
  CHECK(Make(3) == nullptr);

  // Each doubled "&" and each ellipsis lengthens the title; the record holds 255 characters at most.
  const ControlHandle crowded = Make(kPushButtonControl, {130, 10, 150, 200}, std::string(200, '&'));
  REQUIRE(crowded);
  CHECK((*crowded)->title.View() == std::string(255, '&'));
  CHECK((*Make(kCheckBoxControl, {160, 10, 180, 200}, std::string(90, '\xC9')))->title.length == 255);
}

std::string WindowTextOf(ControlHandle control) {
  char text[64] = {};
  GetWindowTextA(NativeOf(control), text, sizeof text);
  return text;
}

TEST_CASE_FIXTURE(WithWindow, "a title set again is converted as when it was made") {
  const ControlHandle button = Make(kPushButtonControl, {100, 10, 120, 200}, "A&B\xC9");
  REQUIRE(WindowTextOf(button) == "A&&B...");
  const PString title = PString::From("C&D\xD2\xAA\xC9");
  ChangeControlTitle(button, &title);
  // The opening curly quote becomes a straight one and 0xAA leaves nothing. Reading the title back
  // gives this converted text and not the one passed in.
  CHECK(WindowTextOf(button) == "C&&D\"...");
  PString read;
  ReadControlTitle(button, &read);
  CHECK(read.View() == "C&&D\"...");
}

TEST_CASE_FIXTURE(WithWindow, "a new bound holds the value within it, on the screen too") {
  const ControlHandle bar = Make(kScrollBarControl);
  ChangeControlMaximum(bar, 100);
  ChangeControlValue(bar, 50);
  // The value 50 lies above the new maximum and comes down with it. Raising the minimum to 5
  // afterwards must leave the 10 alone, while the minimum of 28 below pushes 25 up.
  ChangeControlMaximum(bar, 10);
  CHECK(ReadControlValue(bar) == 10);
  CHECK(GetScrollPos(NativeOf(bar), SB_CTL) == 10);
  ChangeControlMinimum(bar, 5);
  CHECK(ReadControlValue(bar) == 10);
  ChangeControlMaximum(bar, 30);
  ChangeControlValue(bar, 25);
  ChangeControlMinimum(bar, 28);
  CHECK(ReadControlValue(bar) == 28);
  CHECK(GetScrollPos(NativeOf(bar), SB_CTL) == 28);

  const ControlHandle box = Make(kCheckBoxControl, {130, 10, 150, 200}, "Check");
  ChangeControlValue(box, 1);
  REQUIRE(SendMessageA(NativeOf(box), BM_GETCHECK, 0, 0) == BST_CHECKED);
  // With a maximum of 0 the box can no longer be checked, so the native check mark must go too.
  ChangeControlMaximum(box, 0);
  CHECK(ReadControlValue(box) == 0);
  CHECK(SendMessageA(NativeOf(box), BM_GETCHECK, 0, 0) == BST_UNCHECKED);
}

TEST_CASE_FIXTURE(WithWindow, "a pop-up shows its menu in either form") {
  const PString title = {}, items = PString::From("One;-;Three");
  const MenuHandle menu = NewMenuRecord(300, &title);
  AppendMenuItemsAtEnd(menu, &items);
  AddMenuToMenuList(menu, kSubmenuPosition);

  // The id 300 goes in as the minimum. At this width the pop-up is a list; the 20-pixel one
  // further down is a button. The maximum becomes the number of items.
  const ControlHandle list = Make(kPopupMenuControl, {10, 10, 30, 200}, "Pick", 300);
  REQUIRE(list);
  CHECK(ReadControlMaximum(list) == 3);
  const HWND box = NativeOf(list);
  const auto selection = [&] { return SendMessageA(box, CB_GETCURSEL, 0, 0); };
  SendMessageA(box, WM_KEYDOWN, VK_UP, 0);  // Nothing lies above the first item.
  CHECK(selection() == 0);
  SendMessageA(box, WM_KEYDOWN, VK_DOWN, 0);
  // The list counts from 0 and the control from 1. The arrow skips the separator, so the value
  // goes from 1 to 3.
  CHECK(ReadControlValue(list) == 3);
  SendMessageA(box, WM_KEYDOWN, VK_DOWN, 0);  // Nor below the last.
  SendMessageA(box, WM_CHAR, '&', 0);         // A character, although it shares its code with the up arrow.
  CHECK(selection() == 2);

  // Closing the list on the separator falls back to what was chosen when it dropped down, in the record too.
  const auto notify = [&](WORD code) {
    SendMessageA(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), code), reinterpret_cast<LPARAM>(box));
  };
  notify(CBN_DROPDOWN);
  // Setting the selection by message does not make the list notify its parent, so the test sends
  // the notifications itself, in the order that a user would cause.
  SendMessageA(box, CB_SETCURSEL, 1, 0);
  notify(CBN_SELCHANGE);
  CHECK(ReadControlValue(list) == 2);
  notify(CBN_CLOSEUP);
  CHECK(selection() == 2);
  CHECK(ReadControlValue(list) == 3);

  const ControlHandle button = Make(kPopupMenuControl, {50, 10, 70, 30}, "", 300);
  // A command with the number of an item, as a menu would send it, chooses that item.
  SendMessageA(NativeOf(button), WM_COMMAND, 3, 0);
  CHECK(ReadControlValue(button) == 3);
  RelocateControl(button, 0, 0);
  // The native button sits 3 pixels in from the control's position on both axes.
  CHECK(OnScreen(NativeOf(button), 0, 0) == OnScreen(native, 3, 3));

  // A click pops up the menu; the user goes down past nothing to the first item and chooses it.
  const TestThread user([] {
    Eventually([] { return IsWindowVisible(FindWindowA("#32768", nullptr)); });
    TypeKey(VK_DOWN);
    TypeKey(VK_RETURN);
  });
  SendMessageA(NativeOf(button), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // Messages are pumped because the choice may arrive after the click has returned.
  CHECK(PumpUntil([&] { return ReadControlValue(button) == 1; }));
}

TEST_CASE_FIXTURE(WithWindow, "a pop-up's items past the enable bits are usable while the whole menu is enabled") {
  const PString title = {}, first = PString::From("First");
  const MenuHandle menu = NewMenuRecord(310, &title);
  AppendMenuItemsAtEnd(menu, &first);
  for (int item = 2; item <= 40; ++item) {
    const PString text = PString::From("Item " + std::to_string(item));
    AppendMenuItemsAtEnd(menu, &text);
  }
  // With 32 enable bits, item 33 would fall on the bit of item 1. If it did, the down arrow from
  // item 32 would pass over item 33.
  DisableMenuEntry(menu, 1);
  AddMenuToMenuList(menu, kSubmenuPosition);

  const ControlHandle list = Make(kPopupMenuControl, {10, 10, 30, 200}, "", 310);
  REQUIRE(ReadControlMaximum(list) == 40);
  const HWND box = NativeOf(list);
  SendMessageA(box, CB_SETCURSEL, 31, 0);
  SendMessageA(box, WM_KEYDOWN, VK_DOWN, 0);
  CHECK(SendMessageA(box, CB_GETCURSEL, 0, 0) == 32);  // Item 33, which once took item 1's bit.
  RemoveMenuFromMenuList(310);
}

TEST_CASE_FIXTURE(WithWindow, "closing a pop-up leaves the host's menus, and their handles, as they were") {
  constexpr int16_t kShared = 400, kMissing = 401, kMadeForMissing = 666;
  // The record holds the id, eight bytes left at zero, the enable bits, and the title; then come
  // the items, each a text with four bytes of attributes, and an empty text ends the list.
  const TestResourceFile resources({{"MENU"_cc, kShared,
                                     BigEndian()
                                         .U16(kShared)
                                         .Zeros(8)
                                         .U32(UINT32_MAX)
                                         .U8(4)
                                         .Text("Pick")
                                         .U8(3)
                                         .Text("One")
                                         .Zeros(4)
                                         .U8(3)
                                         .Text("Two")
                                         .Zeros(4)
                                         .U8(0)
                                         .bytes}});
  // The host's own menus: the same resource as the pop-up's, and one of the id that a pop-up gives an empty menu.
  const MenuHandle shared = LoadMenuResource(kShared);
  REQUIRE(shared);
  AddMenuToMenuList(shared, kSubmenuPosition);
  const PString noTitle = {};
  const MenuHandle own = NewMenuRecord(kMadeForMissing, &noTitle);
  AddMenuToMenuList(own, kSubmenuPosition);

  for (const auto& [id, items] : {std::pair{kShared, 2}, {kMissing, 0}}) {
    CAPTURE(id);
    // The wide rectangle gives the list form and the narrow one the button form, so both ways of
    // closing are covered for both menus.
    for (const Rect& rect : {Rect{10, 10, 30, 200}, Rect{50, 10, 70, 30}}) {
      const ControlHandle popup = Make(kPopupMenuControl, rect, "", id);
      REQUIRE(popup);
      CHECK(ReadControlMaximum(popup) == items);
      DestroyControl(popup);
    }
  }
  // Comparing handles, not just ids, shows that the host's menus were neither removed nor replaced
  // by new ones.
  CHECK(FindMenuInMenuList(kShared) == shared);
  CHECK(FindMenuInMenuList(kMadeForMissing) == own);
  CHECK(CountMenuEntries(shared) == 2);
  CHECK(LoadMenuResource(kShared) == shared);

  RemoveMenuFromMenuList(kShared);
  RemoveMenuFromMenuList(kMadeForMissing);
  // This menu was made by the test, which therefore destroys it; the other one came from a
  // resource.
  DestroyMenuRecord(own);
}

TEST_CASE_FIXTURE(WithWindow, "a registered definition is told to start, to draw and to track") {
  // Static, because the definition is a lambda without captures and can still reach such a
  // variable. It outlives the test body, hence the clear().
  static std::vector<int> messages;
  messages.clear();
  RegisterControlDefinition(200, [](int16_t, ControlHandle control, int16_t message, Word parameter) {
    messages.push_back(message);
    // The definition must fill in the region it is handed; here that is the control's whole
    // rectangle.
    if (message == kControlRegionMessage) SetRegionToRect(FromWords<RegionHandle>(parameter), &(*control)->rect);
    return 0;
  });
  const ControlHandle control = Make(200 * kControlVariations + 1);
  REQUIRE(control);
  PaintOneControl(control);
  // The list is exact: making the control sends the first message alone, and drawing waits for the
  // paint call.
  CHECK(messages == std::vector<int>{kInitControlMessage, kDrawControlMessage});
  TrackClickInControl(control, {0, 0}, nullptr);
  CHECK(messages.back() == kIndicatorRegionMessage);
  SendMessageA(NativeOf(control), WM_LBUTTONDOWN, 0, MAKELONG(5, 5));
  CHECK(messages.back() == kTrackControlMessage);

  // Without its definition, the same number makes a push button.
  RegisterControlDefinition(200, nullptr);
  const ControlHandle fallback = Make(200 * kControlVariations);
  CHECK(control_component::MakeDefault(ReadControlComponent(fallback)) == Error::kNone);  // Only a push button can.
}

}  // namespace
}  // namespace hvml
