#include "core/dispatch/serve.h"
#include "hvml/resources.h"
#include "toolbox/menus/menu_items.h"
#include "toolbox/menus/menu_list.h"
#include "toolbox/menus/native_menus.h"

namespace hvml {
namespace {

using Attributes = MenuItemAttributes;

template <uint8_t Attributes::*kField>
void Store(MenuHandle menu, int16_t number, uint8_t value) {
  if (const auto item = menus::ItemOf(menu, number)) item->attributes->*kField = value;
}

template <uint8_t Attributes::*kField, typename Value = int16_t>
void Read(MenuHandle menu, int16_t number, Value* value) {
  const auto item = menus::ItemOf(menu, number);
  if (menu && value) *value = item ? item->attributes->*kField : 0;
}

void Check(MenuHandle menu, int16_t number, bool checked) {
  Store<&Attributes::mark>(menu, number, checked ? kCheckMark : 0);
}

template <bool kEnabled>
void SetEnabled(MenuHandle menu, int16_t number) {
  menus::SetMenuEntryEnabled(menu, number, kEnabled);
}

void AppendAtEnd(MenuHandle menu, const PString* items) { menus::AppendMenuItems(menu, items, kAfterLastItem); }

Handle LoadMenuBar(int16_t id) { return ResourceByTypeAndIdInChain("MBAR"_cc, id); }

/// A call that has no work where Windows draws the menus.
template <int kNumber>
constexpr Row kIdle = Answer<Call<22, kNumber, int32_t()>{}>;

constexpr Row kRows[] = {
    Serve<NewMenuRecord, menus::NewMenuRecord>,
    Serve<LoadMenuResource, menus::LoadMenuResource>,
    Serve<DestroyMenuRecord, menus::DestroyMenuRecord>,
    Serve<AppendMenuItems, menus::AppendMenuItems>,
    Serve<AppendMenuItemsAtEnd, AppendAtEnd>,
    Serve<AppendResourceNamesToMenu, menus::AppendFontNamesToMenu>,
    Serve<RemoveMenuEntry, menus::RemoveMenuEntry>,
    Serve<CountMenuEntries, menus::CountMenuEntries>,

    Serve<StoreMenuEntryText, menus::StoreMenuEntryText>,
    Serve<FetchMenuEntryText, menus::FetchMenuEntryText>,
    Serve<StoreMenuItemMark, Store<&Attributes::mark>>,
    Serve<ReadMenuItemMark, Read<&Attributes::mark>>,
    Serve<StoreMenuItemKey, Store<&Attributes::key>>,
    Serve<ReadMenuItemKey, Read<&Attributes::key>>,
    Serve<StoreMenuItemIcon, Store<&Attributes::icon>>,
    Serve<ReadMenuItemIcon, Read<&Attributes::icon>>,
    Serve<StoreMenuItemStyle, Store<&Attributes::style>>,
    Serve<ReadMenuItemStyle, Read<&Attributes::style, uint8_t>>,
    Serve<ToggleMenuItemCheck, Check>,
    Serve<DisableMenuEntry, SetEnabled<false>>,
    Serve<EnableMenuEntry, SetEnabled<true>>,

    Serve<AddMenuToMenuList, menus::AddMenuToMenuList>,
    Serve<RemoveMenuFromMenuList, menus::RemoveMenuListEntry>,
    Serve<FindMenuInMenuList, menus::FindMenuInMenuList>,
    Serve<ReadMenuListHandle, menus::ReadMenuListHandle>,
    Serve<LoadMenuBarResource, LoadMenuBar>,
    Serve<InstallMenuBar, menus::InstallMenuBar>,
    Serve<ResetMenuManager, menus::StartMenuManager>,

    Serve<RebuildMenuBar, menus::RefreshNativeMenuBar>,
    Serve<RebuildMenuBarSel32, menus::RefreshNativeMenuBar>,
    Serve<RebuildMenuBarSel39, menus::RefreshNativeMenuBar>,
    Serve<MirrorMenuBar, menus::MirrorMenuBar>,
    Serve<StartFrameDrag, menus::StartFrameDrag>,
    Serve<LookupMenuKey, menus::SearchMenuCommandsByKey>,
    Serve<PopUpMenuAtPoint, menus::TrackToolboxPopup>,

    Answer<MenuSelector1Zero>,
    kIdle<20>,
    kIdle<23>,
    kIdle<25>,
    kIdle<26>,
    kIdle<27>,
    kIdle<28>,
    kIdle<29>,
    kIdle<30>,
    kIdle<33>,
    kIdle<36>,
    kIdle<37>,
    kIdle<42>,
    kIdle<46>,
    kIdle<49>,
    kIdle<50>,
    kIdle<51>,
    kIdle<52>,
};

}  // namespace

extern constexpr SelectorGroup kMenuSelectors = kRows;

}  // namespace hvml
