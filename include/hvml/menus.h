// The menu manager. The menus of the menu list are shown as the menu bar of the frame window.
//
// Items count from 1. A call does nothing, or answers 0, for a null menu or an item that is not there.
#pragma once

#include "hvml/call.h"

struct HWND__;   // NOLINT(bugprone-reserved-identifier): the system's own tags for a window and a menu.
struct HMENU__;  // NOLINT(bugprone-reserved-identifier)

namespace hvml {

inline constexpr uint8_t kCheckMark = 18;
/// A title that begins with this character names the logo menu, which is shown last, as "Help".
inline constexpr char kLogoMenuMark = 20;
/// For AddMenuToMenuList: the menu is listed, but not shown in the bar.
inline constexpr uint16_t kSubmenuPosition = 0xFFFF;
inline constexpr int16_t kAfterLastItem = INT16_MAX;

#pragma pack(push, 2)

/// Behind this come the title and the items, each a length-prefixed string, every item followed by its
/// MenuItemAttributes; a zero byte ends them.
struct MenuRecord {
  int16_t id;
  int16_t width;
  int16_t height;
  uint32_t definition;
  uint32_t enableFlags;  ///< Bit 0 for the whole menu, bit n for item n up to 31; later items go with the whole menu.
};
static_assert(sizeof(MenuRecord) == 14);

struct MenuItemAttributes {
  uint8_t icon;
  uint8_t key;
  uint8_t mark;
  uint8_t style;

  friend constexpr bool operator==(MenuItemAttributes, MenuItemAttributes) = default;
};

using MenuHandle = MenuRecord**;

/// The menu list is two of these, the bar's menus and then the submenus, each followed by its entries.
struct MenuListSection {
  uint16_t count;
  uint32_t reserved;
};

struct MenuListEntry {
  MenuHandle menu;
  uint16_t leftEdge;
};
static_assert(OnTarget(sizeof(MenuListSection) == 6 && sizeof(MenuListEntry) == 6));

#pragma pack(pop)

/// A menu's id in the high half and an item in the low; 0 for none.
using MenuChoice = uint32_t;
constexpr MenuChoice ChoiceOf(int16_t menuId, int item) {
  return MenuChoice{static_cast<uint16_t>(menuId)} << 16 | item;
}

// Menus. A title or an item string may be a literal (see strings.h).
inline constexpr Call<22, 2, MenuHandle(int16_t id, const PString* title)> NewMenuRecord;
/// The 'MENU' resource of this id in the resource chain; null if it is missing or malformed.
inline constexpr Call<22, 3, MenuHandle(int16_t id)> LoadMenuResource;
/// Frees the menu; null is ignored.
inline constexpr Call<22, 47, void(MenuHandle menu)> DestroyMenuRecord;

/// Items are separated by ';' or a carriage return. Behind an item's text, '(' disables it, and '^', '/', '!' and '<'
/// are followed by its icon's digit, its key, its mark, and a style out of B, I, U, O and S.
inline constexpr Call<22, 8, void(MenuHandle menu, const PString* items, int16_t afterItem)> AppendMenuItems;
/// AppendMenuItems after the last item.
inline constexpr Call<22, 4, void(MenuHandle menu, const PString* items)> AppendMenuItemsAtEnd;
/// Only 'FONT' has names: those of the host's font families, appended after the last item.
inline constexpr Call<22, 7, void(MenuHandle menu, FourCc type)> AppendResourceNamesToMenu;
/// Removes the item, and moves the enabled states of those behind it up one. An item that is not there is ignored.
inline constexpr Call<22, 48, void(MenuHandle menu, int16_t item)> RemoveMenuEntry;
/// How many items the menu has; 0 for null.
inline constexpr Call<22, 41, int16_t(MenuHandle menu)> CountMenuEntries;

// Items.
inline constexpr Call<22, 9, void(MenuHandle menu, int16_t item, const PString* text)> StoreMenuEntryText;
/// The item's text, with a trailing ellipsis as three dots. Left alone for an item that is not there.
inline constexpr Call<22, 10, void(MenuHandle menu, int16_t item, PString* text)> FetchMenuEntryText;
/// The character shown before the item; 0 for none. These setters ignore an item that is not there.
inline constexpr Call<22, 11, void(MenuHandle menu, int16_t item, uint8_t mark)> StoreMenuItemMark;
/// The item's mark; 0 for an item that is not there, as for the readers that follow.
inline constexpr Call<22, 12, void(MenuHandle menu, int16_t item, int16_t* mark)> ReadMenuItemMark;
/// The item's key, by which LookupMenuKey finds it.
inline constexpr Call<22, 13, void(MenuHandle menu, int16_t item, uint8_t key)> StoreMenuItemKey;
/// The item's key.
inline constexpr Call<22, 14, void(MenuHandle menu, int16_t item, int16_t* key)> ReadMenuItemKey;
/// The item's icon number; 0 for none.
inline constexpr Call<22, 15, void(MenuHandle menu, int16_t item, uint8_t icon)> StoreMenuItemIcon;
/// The item's icon number.
inline constexpr Call<22, 16, void(MenuHandle menu, int16_t item, int16_t* icon)> ReadMenuItemIcon;
/// The item's text style.
inline constexpr Call<22, 17, void(MenuHandle menu, int16_t item, uint8_t style)> StoreMenuItemStyle;
/// The item's text style.
inline constexpr Call<22, 18, void(MenuHandle menu, int16_t item, uint8_t* style)> ReadMenuItemStyle;
/// Sets the item's mark to the check mark, or clears it.
inline constexpr Call<22, 40, void(MenuHandle menu, int16_t item, bool checked)> ToggleMenuItemCheck;
/// Item 0 is the whole menu. Items from 32 on have no state of their own, and are left alone.
inline constexpr Call<22, 21, void(MenuHandle menu, int16_t item)> DisableMenuEntry;
/// The reverse of DisableMenuEntry.
inline constexpr Call<22, 22, void(MenuHandle menu, int16_t item)> EnableMenuEntry;

// The menu list. Changes show at the next RebuildMenuBar.

/// Positions count from 0, but 0 itself appends.
inline constexpr Call<22, 5, void(MenuHandle menu, uint16_t position)> AddMenuToMenuList;
/// Removes the menu of this id, from the bar or the submenus; ignored when it is not listed.
inline constexpr Call<22, 6, void(int16_t id)> RemoveMenuFromMenuList;
/// The listed menu of this id, or null.
inline constexpr Call<22, 19, MenuHandle(int16_t id)> FindMenuInMenuList;
/// The menu list itself, which the menu manager owns.
inline constexpr Call<22, 34, Handle()> ReadMenuListHandle;
/// The 'MBAR' resource of this id in the resource chain, or null.
inline constexpr Call<22, 38, Handle(int16_t id)> LoadMenuBarResource;
/// Appends the 'MENU' resources that an 'MBAR' lists.
inline constexpr Call<22, 35, void(Handle menuBar)> InstallMenuBar;
/// Makes an empty menu list, unless there is one already.
inline constexpr Call<22, 43, void()> ResetMenuManager;

// On the screen.

/// Gives the frame window the menu bar anew, whichever window is active; a window inside the frame that is active gets
/// a copy of it.
inline constexpr Call<22, 31, void()> RebuildMenuBar;
/// The same as RebuildMenuBar.
inline constexpr Call<22, 32, void()> RebuildMenuBarSel32;
/// The same as RebuildMenuBar.
inline constexpr Call<22, 39, void()> RebuildMenuBarSel39;
/// Adds the menu list to the window's own menu bar, which it answers; null for a window without one. It does not draw
/// the bar: DrawMenuBar does.
inline constexpr Call<29, 18, HMENU__*(HWND__* window)> MirrorMenuBar;
/// For a click in the menu bar: the command that it stands for, or else 0, and Windows goes on to track the menus. A
/// command chosen from a Windows menu comes from NativeMessageToEvent as such a click.
inline constexpr Call<22, 45, MenuChoice(Point global)> StartFrameDrag;
/// The first item of the menu bar with exactly this key, enabled or not.
inline constexpr Call<22, 44, MenuChoice(uint8_t key)> LookupMenuKey;
/// Choosing the initial item, which is shown checked, counts as choosing none.
inline constexpr Call<22, 24, MenuChoice(MenuHandle menu, int16_t top, int16_t left, int16_t initialItem)>
    PopUpMenuAtPoint;

/// Does nothing and answers 0.
inline constexpr Call<22, 1, int32_t()> MenuSelector1Zero;

}  // namespace hvml
