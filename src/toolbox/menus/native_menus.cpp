#include "toolbox/menus/native_menus.h"

#include "core/handles.h"
#include "core/module.h"
#include "core/windows/frame.h"
#include "core/windows/menu_hooks.h"
#include "core/windows/window_list.h"
#include "toolbox/menus/menu_items.h"
#include "toolbox/menus/menu_list.h"

namespace hvml::menus {
namespace {

constexpr size_t kMostMenusInBar = 127;
constexpr UINT kUnavailable = MF_GRAYED | MF_DISABLED;
constexpr uint8_t kQuitKey = 'Q';

struct MenuCommand {
  uint16_t identifier;
  int16_t menuId;
  int16_t item;
  uint16_t key;
};

/// The commands of the bar that was mirrored last.
Handle gCommandTable = nullptr;
/// Goes on counting from bar to bar, so that a command still on its way from an old bar means nothing in the new.
uint16_t gLastIdentifier = 0;

std::span<const MenuCommand> Commands() {
  const ByteSpan bytes = BytesOf(gCommandTable);
  return {reinterpret_cast<const MenuCommand*>(bytes.data()), bytes.size() / sizeof(MenuCommand)};
}

void ForgetCommands() {
  if (gCommandTable) ReleaseHandle(std::exchange(gCommandTable, nullptr));
}

uint16_t AddCommand(int16_t menuId, const MenuItem& item) {
  constexpr uint16_t kHighestIdentifier = 65534;
  gLastIdentifier = gLastIdentifier % kHighestIdentifier + 1;
  const MenuCommand command = {gLastIdentifier, menuId, static_cast<int16_t>(item.number), item.attributes->key};
  if (!gCommandTable) gCommandTable = AllocateHandle(0);
  if (gCommandTable) AppendBytesToHandle(&command, gCommandTable, sizeof command);
  return command.identifier;
}

bool LookupMenuCommand(uint16_t identifier, int16_t* menuId, int16_t* item) {
  const auto commands = Commands();
  const auto command = std::ranges::find(commands, identifier, &MenuCommand::identifier);
  if (command == commands.end()) return false;
  *menuId = command->menuId;
  *item = command->item;
  return true;
}

void PostQuitMenuCommand(HWND frame) {
  for (const MenuCommand& command : Commands()) {
    if (command.key == kQuitKey) PostMessageA(frame, WM_COMMAND, command.identifier, 0);
  }
}

UINT StateOf(const MenuView& menu, int item) { return menu.IsEnabled(item) ? MF_ENABLED : kUnavailable; }

/// Fills the pop-up that the bar already has at `position`, or else a new one.
HMENU BuildNativePopupForMenu(const MenuView& menu, HMENU bar, int position) {
  HMENU popup = GetSubMenu(bar, position);
  if (!popup) popup = CreatePopupMenu();

  CharacterSet used;
  for (auto item = menu.First(); item; item = menu.After(*item)) used.set(item->attributes->key);
  for (auto item = menu.First(); item; item = menu.After(*item)) {
    if (item->IsSeparator()) {
      InsertMenuA(popup, item->number - 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const char key = item->attributes->key;
    std::string text = ConvertMenuTextForHost(WithEllipsisExpanded(item->text), key, used);
    if (key) text.append("\tCtrl+").push_back(key);
    const UINT state = StateOf(menu, item->number) | (item->attributes->mark ? MF_CHECKED : MF_UNCHECKED);
    InsertMenuA(popup, item->number - 1, MF_BYPOSITION | state, AddCommand(menu.Header().id, *item), text.c_str());
  }
  return popup;
}

struct BarItem {
  HMENU popup;
  UINT state;
  std::string title;

  void InsertInto(HMENU bar, int position) const {
    InsertMenuA(bar, position, MF_BYPOSITION | MF_POPUP | state, reinterpret_cast<UINT_PTR>(popup), title.c_str());
  }
};

/// Deleting an item destroys its pop-up too.
void EmptyNativeMenu(HMENU menu) {
  for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) DeleteMenu(menu, position, MF_BYPOSITION);
}

void DestroyNativeMenuBar(HWND window) {
  const HMENU bar = windows::FrameState().frameMode ? GetMenu(window) : nullptr;
  if (!bar) return;
  EmptyNativeMenu(bar);
  SetMenu(window, nullptr);
  DestroyMenu(bar);
}

HMENU CopyItems(HMENU source, HMENU copy) {
  for (int position = 0; copy && position < GetMenuItemCount(source); ++position) {
    char text[256] = {};
    // Windows 95 refuses the record at its later size.
    MENUITEMINFOA item = {.cbSize = offsetof(MENUITEMINFOA, cch) + sizeof(UINT),
                          .fMask = MIIM_TYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU,
                          .dwTypeData = text,
                          .cch = sizeof text};
    if (!GetMenuItemInfoA(source, position, true, &item)) continue;
    if (item.hSubMenu) item.hSubMenu = CopyItems(item.hSubMenu, CreatePopupMenu());
    InsertMenuItemA(copy, position, true, &item);
  }
  return copy;
}

HMENU DuplicateNativeMenuBar(HMENU bar) { return CopyItems(bar, CreateMenu()); }

bool IsOfFrameClass(HWND window) {
  char name[MAX_PATH];
  const int length = GetClassNameA(window, name, sizeof name);
  return std::string_view(name, length) == windows::FrameClassName(GetModuleHandleA(nullptr));
}

/// A pop-up whose commands are its items' numbers.
HMENU BuildChoicePopup(const MenuView& menu, int checkedItem) {
  const HMENU popup = CreatePopupMenu();
  for (auto item = menu.First(); item; item = menu.After(*item)) {
    const UINT state = StateOf(menu, item->number) | (item->number == checkedItem ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuA(popup, item->IsSeparator() ? MF_SEPARATOR | MF_GRAYED : state, item->number,
                WithEllipsisExpanded(item->text).c_str());
  }
  return popup;
}

/// Tracks the pop-up for a window made just to own it, so that no window of the host hears of the menu.
int TrackForOwnWindow(HMENU popup, int x, int y) {
  const WNDCLASSA description = {.lpfnWndProc = DefWindowProcA,
                                 .hInstance = core::GetModuleInstance(),
                                 .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                 .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                 .lpszClassName = "POPUPCOMMANDER"};
  RegisterClassA(&description);
  const HWND owner =
      CreateWindowExA(0, description.lpszClassName, "", WS_CHILD, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, GetDesktopWindow(), nullptr, description.hInstance, nullptr);
  const int chosen = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, owner, nullptr);
  DestroyWindow(owner);
  UnregisterClassA(description.lpszClassName, description.hInstance);
  return chosen;
}

}  // namespace

void StartNativeMenus() {
  windows::gMenuHooks = {.duplicateMenuBar = DuplicateNativeMenuBar,
                         .destroyMenuBar = DestroyNativeMenuBar,
                         .emptyMenu = EmptyNativeMenu,
                         .lookupCommand = LookupMenuCommand,
                         .postQuitCommand = PostQuitMenuCommand};
}

void StopNativeMenus() {
  windows::gMenuHooks = {};
  ForgetCommands();
}

/// The host's windows are top-level, so the frame window is often not the active one. A window inside the frame that
/// is active shows a copy of the new bar, whose items send the same commands.
void RefreshNativeMenuBar() {
  const windows::HostFrameState& state = windows::FrameState();
  const HWND frame = state.frameMode ? state.window : nullptr;
  if (!frame || !windows::WindowFromNativeHandle(frame)) return;
  const HMENU bar = GetMenu(frame);
  EmptyNativeMenu(bar);
  MirrorMenuBar(frame);
  DrawMenuBar(frame);

  const HWND active = GetActiveWindow();
  const HMENU copy = active && active != frame ? GetMenu(active) : nullptr;
  if (!copy || !bar || !IsOfFrameClass(active) || !windows::WindowFromNativeHandle(active)) return;
  EmptyNativeMenu(copy);
  CopyItems(bar, copy);
  DrawMenuBar(active);
}

HMENU MirrorMenuBar(HWND window) {
  if (!ReadMenuListHandle()) return nullptr;
  ForgetCommands();
  const HMENU bar = GetMenu(window);
  if (!bar) return nullptr;

  CharacterSet used;
  std::optional<BarItem> logo;
  int number = 0;
  int position = 0;
  const auto entries = MenusOfBar();
  for (const MenuListEntry& entry : entries.first(std::min(entries.size(), kMostMenusInBar))) {
    ++number;
    const HandleLock lock(entry.menu);
    const auto menu = ViewOf(entry.menu);
    if (!menu) continue;
    const HMENU popup = BuildNativePopupForMenu(*menu, bar, number);
    if (menu->Title().starts_with(kLogoMenuMark)) {
      if (logo) DestroyMenu(logo->popup);
      logo = {popup, StateOf(*menu, 0), "&Help"};
    } else {
      BarItem{popup, StateOf(*menu, 0), ConvertMenuTextForHost(menu->Title(), 0, used)}.InsertInto(bar, position++);
    }
  }
  if (logo) logo->InsertInto(bar, position);
  return bar;
}

MenuChoice SearchMenuCommandsByKey(uint8_t key) {
  const auto commands = Commands();
  const auto command = std::ranges::find(commands, key, &MenuCommand::key);
  return key && command != commands.end() ? ChoiceOf(command->menuId, command->item) : 0;
}

MenuChoice StartFrameDrag(Point global) {
  windows::HostFrameState& frame = windows::FrameState();
  const MenuChoice choice = std::exchange(frame.menuChoice, 0);
  const bool wasRealClick = choice == 0 && frame.lastMessageWindow;
  if (wasRealClick) PostMessageA(frame.lastMessageWindow, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(global.h, global.v));
  return choice;
}

MenuChoice TrackToolboxPopup(MenuHandle menu, int16_t top, int16_t left, int16_t initialItem) {
  const auto view = ViewOf(menu);
  if (!view) return 0;
  const int16_t id = view->Header().id;
  const HMENU popup = BuildChoicePopup(*view, initialItem);
  const uint16_t chosen = TrackForOwnWindow(popup, left - 1, top - 1);
  DestroyMenu(popup);
  return chosen == 0 || chosen == UINT16_MAX || chosen == initialItem ? 0 : ChoiceOf(id, chosen);
}

}  // namespace hvml::menus
