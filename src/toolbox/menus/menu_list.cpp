#include "toolbox/menus/menu_list.h"

#include "core/handles.h"
#include "core/low_memory/low_memory.h"
#include "hvml/strings.h"
#include "toolbox/menus/menu_items.h"
#include "toolbox/menus/native_menus.h"

namespace hvml::menus {
namespace {

Handle gList = nullptr;

std::span<MenuListEntry> EntriesOf(MenuListSection* section) {
  return {reinterpret_cast<MenuListEntry*>(section + 1), section->count};
}

MenuListSection* BarSection() { return gList.Data<MenuListSection>(); }
MenuListSection* SubmenuSection() {
  return reinterpret_cast<MenuListSection*>(std::to_address(EntriesOf(BarSection()).end()));
}
int32_t OffsetInList(const void* place) { return static_cast<const uint8_t*>(place) - gList.Data(); }

struct Place {
  MenuListSection* section;
  MenuListEntry* entry;
};

std::optional<Place> FindEntry(int16_t id) {
  if (!gList) return std::nullopt;
  for (MenuListSection* section : {BarSection(), SubmenuSection()}) {
    for (MenuListEntry& entry : EntriesOf(section)) {
      if (const auto menu = ViewOf(entry.menu); menu && menu->Header().id == id) return Place{section, &entry};
    }
  }
  return std::nullopt;
}

}  // namespace

void StartMenuManager() {
  if (gList) return;
  gLowMemory.menuList = gList = AllocateClearedHandle(2 * sizeof(MenuListSection));
  StartNativeMenus();
}

void StopMenuManager() {
  StopNativeMenus();
  if (gList) ReleaseHandle(gList);
  gLowMemory.menuList = gList = nullptr;
}

Handle ReadMenuListHandle() { return gList; }

std::span<const MenuListEntry> MenusOfBar() { return gList ? EntriesOf(BarSection()) : std::span<MenuListEntry>(); }

void AddMenuToMenuList(MenuHandle menu, uint16_t position) {
  if (!menu || !gList) return;
  const auto section = position == kSubmenuPosition ? SubmenuSection : BarSection;
  const auto entries = EntriesOf(section());
  if (entries.size() == UINT16_MAX) return;
  const size_t index = position == 0 ? entries.size() : std::min<size_t>(position, entries.size());

  const MenuListEntry entry = {.menu = menu};
  const int32_t oldSize = HandleLogicalSize(gList);
  ReplaceBytesInHandle(gList, OffsetInList(entries.data() + index), nullptr, 0, &entry, sizeof entry);
  if (HandleLogicalSize(gList) > oldSize) ++section()->count;
}

void RemoveMenuListEntry(int16_t id) {
  const auto place = FindEntry(id);
  if (!place) return;
  --place->section->count;
  ReplaceBytesInHandle(gList, OffsetInList(place->entry), nullptr, sizeof(MenuListEntry), "", 0);
}

MenuHandle FindMenuInMenuList(int16_t id) {
  const auto place = FindEntry(id);
  return place ? place->entry->menu : nullptr;
}

void InstallMenuBar(Handle menuBar) {
  const HandleLock lock(menuBar);
  const ByteSpan bytes = BytesOf(menuBar);
  const std::span words(reinterpret_cast<const uint16_t*>(bytes.data()), bytes.size() / sizeof(uint16_t));
  if (words.empty()) return;
  for (const uint16_t id : words.subspan(1, std::min<size_t>(words[0], words.size() - 1)))
    AddMenuToMenuList(LoadMenuResource(id), 0);
}

}  // namespace hvml::menus
