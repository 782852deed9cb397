// Making menus, and changing their items.
#pragma once

#include "toolbox/menus/menu_format.h"

namespace hvml::menus {

/// Holds until the handle is resized. Nothing for a null, released or damaged menu.
std::optional<MenuView> ViewOf(MenuHandle menu);
std::optional<MenuItem> ItemOf(MenuHandle menu, int number);

MenuHandle NewMenuRecord(int16_t id, const PString* title);
MenuHandle LoadMenuResource(int16_t id);
void DestroyMenuRecord(MenuHandle menu);

/// False when there is no room.
bool InsertMenuItem(MenuHandle menu, const NewMenuItem& item, int afterItem);
void AppendMenuItems(MenuHandle menu, const PString* items, int16_t afterItem);
void AppendFontNamesToMenu(MenuHandle menu, FourCc type);
void RemoveMenuEntry(MenuHandle menu, int16_t number);
int16_t CountMenuEntries(MenuHandle menu);

void StoreMenuEntryText(MenuHandle menu, int16_t number, const PString* text);
void FetchMenuEntryText(MenuHandle menu, int16_t number, PString* text);
void SetMenuEntryEnabled(MenuHandle menu, int16_t number, bool enabled);

}  // namespace hvml::menus
