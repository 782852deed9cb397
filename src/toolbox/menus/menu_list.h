// The one list of menus, and the menu manager's start and stop.
#pragma once

#include <span>

#include "hvml/menus.h"

namespace hvml::menus {

void StartMenuManager();
void StopMenuManager();

/// Null while the manager is stopped.
Handle ReadMenuListHandle();
/// Holds until the list is next changed.
std::span<const MenuListEntry> MenusOfBar();

void AddMenuToMenuList(MenuHandle menu, uint16_t position);
void RemoveMenuListEntry(int16_t id);
MenuHandle FindMenuInMenuList(int16_t id);
void InstallMenuBar(Handle menuBar);

}  // namespace hvml::menus
