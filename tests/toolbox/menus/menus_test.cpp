/*
 * Checks menus at three levels: the bytes of a menu record, the list of installed menus, and the
 * native Windows menus built from them. Item strings are parsed into records, records are added to
 * the menu list, and RebuildMenuBar carries the list over to the frame window. On the way back, a
 * native command arrives as a mouse-down event whose position StartFrameDrag turns into a menu and
 * item. Items are numbered from 1 in the records and from 0 in Windows. An open native menu blocks
 * the test, so a timer set beforehand operates it.
 */
#include "hvml/menus.h"

#include "core/handles.h"
#include "harness/host_window.h"
#include "harness/temp_files.h"
#include "hvml/resources.h"

namespace hvml {
namespace {

using namespace std::string_view_literals;

MenuHandle MakeMenu(int16_t id, std::string_view title, std::string_view items) {
  const PString titleString = PString::From(title);
  const PString itemString = PString::From(items);
  const MenuHandle menu = NewMenuRecord(id, &titleString);
  REQUIRE(menu);
  AppendMenuItemsAtEnd(menu, &itemString);
  return menu;
}

std::string TextOf(MenuHandle menu, int16_t item) {
  PString text = {};
  FetchMenuEntryText(menu, item, &text);
  return std::string(text.View());
}

/// The items' texts, each disabled one in brackets.
std::string Describe(MenuHandle menu) {
  std::string all;
  // Bit 0 of enableFlags stands for the whole menu and bit n for item n, so item 1 is read from
  // bit 1. The shift suits menus of up to 31 items.
  for (int16_t item = 1; item <= CountMenuEntries(menu); ++item)
    all += ((*menu)->enableFlags >> item & 1 ? TextOf(menu, item) : "[" + TextOf(menu, item) + "]") + "|";
  return all;
}

TEST_CASE_FIXTURE(Started, "an item string is stored byte for byte") {
  const MenuHandle menu = MakeMenu(0x102, "File", "Open^3!x;Print(/P<B<U");
  // The id 0x102 comes low byte first, and the flags 0xFFFFFFFB have bit 2 clear because "("
  // disables Print. Behind an item's text follow four bytes, for icon, key, mark and style: "^3"
  // and "!x" fill the first and third of Open, "/P" the second of Print, and "<B<U" adds up to 1 +
  // 4 = 5 in its style. A zero byte ends the items. The sv suffix keeps the zeros inside the
  // literal.
  const std::string_view expected =
      "\2\1\0\0\0\0\0\0\0\0\xFB\xFF\xFF\xFF\4File"
      "\4Open\3\0x\0"
      "\5Print\0P\0\5\0"sv;
  CHECK(AsText(BytesOf(menu)) == expected);
}

TEST_CASE_FIXTURE(Started, "item strings") {
  // Both ";" and a return separate items, and an item without text gets a single space. A "(" ends
  // the text, so "(Print" is a disabled blank. A "-" anywhere in an item makes the whole text "-",
  // as with "Re-do". In "Odd/(" the "(" still disables and is not taken as the key.
  const struct {
    std::string_view items;
    std::string_view expected;
  } cases[] = {{"", ""},           {"Open\rClose", "Open|Close|"}, {"(Print;Quit", "[ ]|Quit|"},
               {"A;;B", "A| |B|"}, {"-line;-line", "-|-line|"},    {"(-;Re-do", "[-]|-|"},
               {"Odd/(", "[Odd]|"}};
  for (const auto& [items, expected] : cases) CHECK(Describe(MakeMenu(1, "M", items)) == expected);
}

TEST_CASE_FIXTURE(Started, "enable bits follow their items") {
  const MenuHandle menu = MakeMenu(1, "M", "A;B(;C");
  const PString more = PString::From("X(;Y");
  // Goes in behind item 1 and keeps its order. The clear bit of B has to move from 2 to 4 along
  // with its item, and X brings its own.
  AppendMenuItems(menu, &more, 1);
  CHECK(Describe(menu) == "A|[X]|Y|[B]|C|");
  RemoveMenuEntry(menu, 2);
  EnableMenuEntry(menu, 3);
  DisableMenuEntry(menu, 4);
  // These numbers have no item, and -1 and 40 would not even be valid shifts of a 32-bit value;
  // the flags must stay as they are.
  for (const int16_t absent : {-1, 5, 40}) DisableMenuEntry(menu, absent);
  CHECK(Describe(menu) == "A|Y|B|[C]|");
  // C is the one disabled item and now the fourth, so bit 4 alone is clear: 0xFFFFFFEF.
  CHECK((*menu)->enableFlags == ~uint32_t{1 << 4});
}

TEST_CASE_FIXTURE(Started, "texts and attributes stay within their items") {
  const MenuHandle menu = MakeMenu(1, "M", "A/K;B");
  const PString text = PString::From("Save As...");
  StoreMenuEntryText(menu, 1, &text);
  ToggleMenuItemCheck(menu, 2, true);
  for (const int16_t absent : {0, 3}) StoreMenuItemMark(menu, absent, 'x');
  // The three dots are stored as the single character 0xC9, which makes the text 8 long, \10 in
  // octal, and are spelled out again when fetched. The key K stays with its item, and the check of
  // item 2 is the mark \22. Marks for items 0 and 3 leave no trace.
  CHECK(AsText(BytesOf(menu)).substr(sizeof **menu) == "\1M\10Save As\xC9\0K\0\0\1B\0\0\22\0\0"sv);
  CHECK(TextOf(menu, 1) == "Save As...");

  int16_t key = -1;
  ReadMenuItemKey(menu, 3, &key);
  CHECK(key == 0);
  // Cuts off the closing zero and the last attribute byte of B. An item that is not whole is not
  // counted, so one item is left.
  ResizeHandle(menu, HandleLogicalSize(menu) - 2);
  CHECK(Describe(menu) == "Save As...|");

  // A final ellipsis that would spell out past 255 characters is cut there.
  struct {
    PString text;
    // Lies behind the text, so that a write past the end of the string would change it. 254
    // characters and three dots would need 257.
    char guard[4] = "end";
  } fetched;
  const PString longest = PString::From(std::string(254, 'x') + '\xC9');
  StoreMenuEntryText(menu, 1, &longest);
  FetchMenuEntryText(menu, 1, &fetched.text);
  CHECK(fetched.text.View() == std::string(254, 'x') + ".");
  CHECK(fetched.guard == "end"sv);
}

TEST_CASE_FIXTURE(Started, "only fonts have names to append, and they follow the items there are") {
  const MenuHandle names = MakeMenu(1, "Font", "");
  AppendResourceNamesToMenu(names, "snd "_cc);
  CHECK(CountMenuEntries(names) == 0);
  AppendResourceNamesToMenu(names, "FONT"_cc);
  const int16_t count = CountMenuEntries(names);
  REQUIRE(count > 1);
  // All bits are still set, so no font name has been read as an item string in which "(" would
  // disable something.
  CHECK((*names)->enableFlags == UINT32_MAX);

  const MenuHandle menu = MakeMenu(2, "Font", "Default;-;Other");
  AppendResourceNamesToMenu(menu, "FONT"_cc);
  REQUIRE(CountMenuEntries(menu) == count + 3);
  CHECK((TextOf(menu, 1) == "Default" && TextOf(menu, 2) == "-" && TextOf(menu, 3) == "Other"));
  for (int16_t item = 1; item <= count; ++item) CHECK(TextOf(menu, item + 3) == TextOf(names, item));
}

TEST_CASE_FIXTURE(Started, "the menu list") {
  MenuHandle menus[4];
  // Position 0 adds at the end, so menu 2 is followed by menu 3, and position 1 puts menu 4 ahead
  // of menu 3. With menu 2 removed the bar holds 4 and 3, while menu 1 stands apart among the
  // submenus.
  const uint16_t positions[] = {kSubmenuPosition, 0, 0, 1};
  for (int i = 0; i < 4; ++i) AddMenuToMenuList(menus[i] = MakeMenu(i + 1, "M", ""), positions[i]);
  RemoveMenuFromMenuList(2);

  // Mirrors the list's layout for two bar menus and one submenu: a section header with its
  // entries, then the other section. The size must match exactly before the bytes are copied over
  // it.
  struct {
    MenuListSection bar;
    MenuListEntry first, second;
    MenuListSection submenus;
    MenuListEntry submenu;
  } list;
  REQUIRE(BytesOf(ReadMenuListHandle()).size() == sizeof list);
  std::memcpy(&list, ReadMenuListHandle().Data(), sizeof list);
  CHECK((list.bar.count == 2 && list.first.menu == menus[3] && list.second.menu == menus[2]));
  CHECK((list.submenus.count == 1 && list.submenu.menu == menus[0]));
  CHECK(FindMenuInMenuList(1) == menus[0]);
  CHECK(FindMenuInMenuList(2) == nullptr);
}

TEST_CASE_FIXTURE(Started, "a menu bar installs the whole menus that it lists, and no more ids than it holds") {
  TempFolder folder;
  const FileSpec spec = folder.File("menus").spec;
  CreateResourceFileBySpec(&spec, 0, 0, 0);
  const FileRefNum resources = OpenResourceFileBySpec(&spec, kPermissionReadWrite);
  const MenuHandle whole = MakeMenu(128, "File", "Open");
  AddHandleAsResource(whole, "MENU"_cc, 128, nullptr);
  // A header without its title's length byte.
  const Handle cut = AllocateClearedHandle(sizeof(MenuRecord));
  AddHandleAsResource(cut, "MENU"_cc, 129, nullptr);
  AddHandleAsResource(MakeMenu(130, "Edit", "Undo"), "MENU"_cc, 130, nullptr);

  // Claims four ids, but holds only two.
  const uint16_t bar[] = {4, 129, 128};
  const Handle barHandle = AllocateHandle(sizeof bar);
  std::memcpy(barHandle.Data(), bar, sizeof bar);
  InstallMenuBar(barHandle);
  CHECK(LoadMenuResource(129) == nullptr);
  const MenuHandle installed = FindMenuInMenuList(128);
  REQUIRE(installed);
  CHECK(TextOf(installed, 1) == "Open");
  CHECK(ReadMenuListHandle().Data<MenuListSection>()->count == 1);
  CHECK(FindMenuInMenuList(130) == nullptr);
  CloseResourceFileByRefNum(resources);
}

/// Texts, with '!' behind a greyed item and '*' behind a checked one.
std::string Describe(HMENU menu) {
  std::string all;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    all.append(text).append(state & MF_GRAYED ? "!" : "").append(state & MF_CHECKED ? "*" : "").append("|");
  }
  return all;
}

/// Chooses the second item as soon as a menu is open.
void CALLBACK ChooseSecondItem(HWND, UINT, UINT_PTR timer, DWORD) {
  // #32768 is the window class of Windows menus. Until one is open the callback returns and the
  // timer fires again; the timer is then stopped, so that the keys are posted once.
  const HWND popup = FindWindowA("#32768", nullptr);
  if (!popup) return;
  KillTimer(nullptr, timer);
  // Home goes to the first item wherever the highlight was, Down to the second, and Return chooses
  // it.
  for (const WPARAM key : {VK_HOME, VK_DOWN, VK_RETURN}) PostMessageA(popup, WM_KEYDOWN, key, 0);
}

TEST_CASE_FIXTURE(Started, "the frame window shows the list, and its commands come back as choices") {
  const HWND frame = OpenFrameWindow();

  AddMenuToMenuList(MakeMenu(128, "\x14", "About"), 0);
  AddMenuToMenuList(MakeMenu(129, "File", "Open/O;Close!x;Old(;Exit/Q"), 0);
  AddMenuToMenuList(MakeMenu(130, "Font", "Plain/l"), 0);
  DisableMenuEntry(FindMenuInMenuList(130), 0);
  RebuildMenuBar();
  // Called twice on purpose: the titles must not appear doubled.
  RebuildMenuBar();
  const HMENU bar = GetMenu(frame);
  // The menu titled "\x14" is first in the list but shows last, as Help. Font gets its mnemonic on
  // the "o" because File has taken the "F", and likewise Old has it on the "l" behind Open.
  CHECK(Describe(bar) == "&File|F&ont!|&Help|");
  CHECK(Describe(GetSubMenu(bar, 0)) == "&Open\tCtrl+O|&Close*|O&ld!|&Exit\tCtrl+Q|");
  // The lookup tells upper from lower case, and it finds the item although menu 130 is disabled as
  // a whole.
  CHECK(LookupMenuKey('l') == ChoiceOf(130, 1));
  CHECK(LookupMenuKey('L') == 0);

  DrainEvents();
  // Index 1 is the second item, Close. The queue was drained before, so the next mouse-down event
  // can be taken for this command.
  PostMessageA(frame, WM_COMMAND, GetMenuItemID(GetSubMenu(bar, 0), 1), 0);
  CHECK(StartFrameDrag(AwaitEvent(kMouseDownMask).position) == ChoiceOf(129, 2));
  // Closing the frame comes back as the choice of Exit, item 4 of File.
  SendMessageA(frame, WM_CLOSE, 0, 0);
  CHECK(StartFrameDrag(AwaitEvent(kMouseDownMask).position) == ChoiceOf(129, 4));

  // A real click on the bar answers no choice yet: Windows opens the menu, and the item chosen in it comes back.
  DrainEvents();
  RECT title;
  REQUIRE(GetMenuItemRect(frame, bar, 0, &title));
  // Set before the click, because StartFrameDrag does not return while the menu is open; the
  // menu's own message loop runs the timer.
  SetTimer(nullptr, 0, 20, ChooseSecondItem);
  // GetMenuItemRect answers in screen coordinates, so the point needs no OnScreen.
  ClickExactly(PointAt((title.left + title.right) / 2, (title.top + title.bottom) / 2));
  const InputEvent click = AwaitEvent(kMouseDownMask);
  REQUIRE(click.kind == kMouseDownEvent);
  CHECK(StartFrameDrag(click.position) == 0);
  CHECK(StartFrameDrag(AwaitEvent(kMouseDownMask).position) == ChoiceOf(129, 2));

  // A window inside the frame shows a copy of the bar, whose items send the same commands.
  const Rect bounds = {100, 100, 200, 300};
  const ToolboxWindow child = NewToolboxWindowCString(nullptr, &bounds, "", true, kFrameChildWindow, nullptr, true, 0);
  const HMENU copy = GetMenu(NativeHandleFromWindow(child));
  REQUIRE(copy);
  CHECK(Describe(copy) == Describe(bar));
  CHECK(Describe(GetSubMenu(copy, 0)) == Describe(GetSubMenu(bar, 0)));
  CHECK(GetMenuItemID(GetSubMenu(copy, 0), 3) == GetMenuItemID(GetSubMenu(bar, 0), 3));
  DisposeToolboxWindow(child);
  // Windows destroys a window's menu along with the window. The frame keeps its three titles
  // because the child had a copy and not the same menu.
  CHECK(GetMenuItemCount(GetMenu(frame)) == 3);

  CloseFrameWindow(0);
  DestroyWindow(frame);
}

/// A menu of 40 items, the first of them disabled.
MenuHandle MakeLongMenu(int16_t id) {
  const MenuHandle menu = MakeMenu(id, "Long", "First");
  // Appended one by one, since the texts together are over 265 characters and a Pascal string
  // holds at most 255.
  for (int item = 2; item <= 40; ++item) {
    const PString text = PString::From("Item " + std::to_string(item));
    AppendMenuItemsAtEnd(menu, &text);
  }
  REQUIRE(CountMenuEntries(menu) == 40);
  DisableMenuEntry(menu, 1);
  return menu;
}

/// For items 1, 2, 32, 33 and 40: 'x' where the item is greyed, '-' where it is not.
std::string GreyedOf(HMENU menu) {
  std::string greyed;
  // The 32 enable bits cover the menu and items 1 to 31, so 32 is the first item without a bit of
  // its own.
  for (const int item : {1, 2, 32, 33, 40})
    greyed += GetMenuState(menu, item - 1, MF_BYPOSITION) & MF_GRAYED ? 'x' : '-';
  return greyed;
}

// Carries the result out of the timer callback, which has no parameter for the test's own data.
std::string gShown;

/// Reads the items of a menu as soon as it is open, and closes it.
void CALLBACK ReadGreyedAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND popup = FindWindowA("#32768", nullptr);
  if (!popup) return;
  KillTimer(nullptr, timer);
  // The menu is asked for from its open window, so this reads what is really on show. Escape then
  // closes it without a choice, and PopUpMenuAtPoint answers 0.
  gShown = GreyedOf(reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)));
  PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_CASE_FIXTURE(Started, "items past the enable bits show enabled, unless the whole menu is disabled") {
  const HWND frame = OpenFrameWindow();
  const MenuHandle menu = MakeLongMenu(140);
  AddMenuToMenuList(menu, 0);
  RebuildMenuBar();
  CHECK(GreyedOf(GetSubMenu(GetMenu(frame), 0)) == "x----");

  DisableMenuEntry(menu, 33);  // Has no bit: nothing changes.
  // Clears bit 0. Items 32 and up have no other bit to go by and turn grey one by one, while item
  // 2 keeps its own and does not; the disabled menu is greyed at its title.
  DisableMenuEntry(menu, 0);
  RebuildMenuBar();
  CHECK(GreyedOf(GetSubMenu(GetMenu(frame), 0)) == "x-xxx");

  // The same in a pop-up, read while it is open.
  gShown.clear();
  EnableMenuEntry(menu, 0);
  SetTimer(nullptr, 0, 20, ReadGreyedAndClose);
  CHECK(PopUpMenuAtPoint(menu, 300, 300, 0) == 0);
  CHECK(gShown == "x----");

  RemoveMenuFromMenuList(140);
  CloseFrameWindow(0);
  DestroyWindow(frame);
}

TEST_CASE_FIXTURE(Started, "the frame window's bar is rebuilt while another window is active") {
  const HWND frame = OpenFrameWindow();
  const MenuHandle menu = MakeMenu(150, "Edit", "Undo;Cut");
  AddMenuToMenuList(menu, 0);
  RebuildMenuBar();
  REQUIRE(Describe(GetSubMenu(GetMenu(frame), 0)) == "&Undo|&Cut|");

  const Rect bounds = {100, 100, 200, 300};
  const ToolboxWindow document = NewToolboxWindowCString(nullptr, &bounds, "", true, kDocumentWindow, nullptr, true, 0);
  // Takes the activation away from the frame, whose bar must still follow the next rebuild.
  BringToFront(NativeHandleFromWindow(document));
  DisableMenuEntry(menu, 2);
  RebuildMenuBar();
  CHECK(Describe(GetSubMenu(GetMenu(frame), 0)) == "&Undo|&Cut!|");
  DrainEvents();
  // The submenu is fetched anew after the rebuild rather than kept from before it. Its first
  // command must still lead to item 1 of menu 150.
  PostMessageA(frame, WM_COMMAND, GetMenuItemID(GetSubMenu(GetMenu(frame), 0), 0), 0);
  CHECK(StartFrameDrag(AwaitEvent(kMouseDownMask).position) == ChoiceOf(150, 1));
  DisposeToolboxWindow(document);

  // An active window inside the frame has its copy of the bar rebuilt too, with the same commands.
  const ToolboxWindow child = NewToolboxWindowCString(nullptr, &bounds, "", true, kFrameChildWindow, nullptr, true, 0);
  const HWND inside = NativeHandleFromWindow(child);
  BringToFront(inside);
  EnableMenuEntry(menu, 2);
  RebuildMenuBar();
  CHECK(Describe(GetSubMenu(GetMenu(frame), 0)) == "&Undo|&Cut|");
  CHECK(Describe(GetSubMenu(GetMenu(inside), 0)) == "&Undo|&Cut|");
  // Equal command ids let a choice in the copy take the same way back as one in the frame's bar.
  CHECK(GetMenuItemID(GetSubMenu(GetMenu(inside), 0), 1) == GetMenuItemID(GetSubMenu(GetMenu(frame), 0), 1));
  DisposeToolboxWindow(child);

  RemoveMenuFromMenuList(150);
  CloseFrameWindow(0);
  DestroyWindow(frame);
}

TEST_CASE_FIXTURE(Started, "a pop-up answers the chosen item, unless it is the initial one") {
  const MenuHandle menu = MakeMenu(7, "M", "A;B;C");
  // The timer picks item 2 in both rounds. Starting from item 1 that is a new choice, while
  // starting from item 2 it changes nothing and the answer is 0.
  for (const int16_t initial : {1, 2}) {
    SetTimer(nullptr, 0, 20, ChooseSecondItem);
    CHECK(PopUpMenuAtPoint(menu, 300, 300, initial) == (initial == 2 ? 0 : ChoiceOf(7, 2)));
  }
}

}  // namespace
}  // namespace hvml
