/*
 * Creates menus in handles and edits their items in place. An edit finds its item through a fresh
 * view, replaces the bytes in the handle and, when an item was added or removed, moves the enable
 * bits to match. Views and items point into the handle, so they are not used again once it has
 * been resized.
 */
#include "toolbox/menus/menu_items.h"

#include "core/handles.h"
#include "core/text/strings.h"
#include "hvml/resources.h"
#include "hvml/strings.h"
#include "imaging/text/font_families.h"
#include "support/byte_reader.h"
#include "support/text.h"

namespace hvml::menus {
namespace {

bool Splice(MenuHandle menu, size_t offset, size_t length, std::string_view replacement) {
  // Success is judged by the size: 100 bytes with 4 replaced by 9 must come to 105.
  const size_t expectedSize = BytesOf(menu).size() - length + replacement.size();
  ReplaceBytesInHandle(menu, offset, nullptr, length, replacement.data(), replacement.size());
  return BytesOf(menu).size() == expectedSize;
}

std::string_view TextOf(const PString* string) { return string ? core::TextOfStringOrLiteral(*string) : ""; }

}  // namespace

std::optional<MenuView> ViewOf(MenuHandle menu) { return MenuView::Of(BytesOf(menu)); }

std::optional<MenuItem> ItemOf(MenuHandle menu, int number) {
  const auto view = ViewOf(menu);
  return view ? view->Item(number) : std::nullopt;
}

MenuHandle NewMenuRecord(int16_t id, const PString* title) {
  constexpr int kLengthAndEndBytes = 2;
  const std::string_view text = TextOf(title);
  const MenuHandle menu = AllocateRecordHandle<MenuRecord>(text.size() + kLengthAndEndBytes);
  if (!menu) return nullptr;
  **menu = {.id = id, .enableFlags = UINT32_MAX};
  // The title goes right behind the header, where `MenuView` looks for it.
  reinterpret_cast<PString*>(*menu + 1)->Assign(text);
  return menu;
}

MenuHandle LoadMenuResource(int16_t id) {
  const MenuHandle menu = ResourceByTypeAndIdInChain("MENU"_cc, id).As<MenuRecord>();
  // A resource whose bytes do not hold a header and a title counts as not found.
  return ViewOf(menu) ? menu : nullptr;
}

void DestroyMenuRecord(MenuHandle menu) {
  if (menu) ReleaseHandle(menu);
}

bool InsertMenuItem(MenuHandle menu, const NewMenuItem& item, int afterItem) {
  const auto view = ViewOf(menu);
  if (!view) return false;
  // In a menu of 3 items, 99 becomes 3 and a negative number becomes 0, the top.
  const int before = std::clamp(afterItem, 0, view->Count());
  const std::string bytes =
      StoredItemText(item.text).append(reinterpret_cast<const char*>(&item.attributes), sizeof item.attributes);
  // The flags must stay untouched on failure, or the bits would no longer match their items.
  if (!Splice(menu, view->OffsetBehind(before), 0, bytes)) return false;
  (*menu)->enableFlags = EnableFlagsAfterInsertion((*menu)->enableFlags, before + 1, item.enabled);
  return true;
}

void AppendMenuItems(MenuHandle menu, const PString* items, int16_t afterItem) {
  // The parsed items point into this copy, so it must live until the loop is done.
  const std::string text(UpToTerminator(TextOf(items)));
  int after = std::max<int>(afterItem, 0);
  // Adds 1 only for an item that went in, so the next one follows the last that succeeded.
  for (const NewMenuItem& item : ParseItemString(text)) after += InsertMenuItem(menu, item, after);
}

void AppendFontNamesToMenu(MenuHandle menu, FourCc type) {
  const OwnedHandle list(type == "FONT"_cc ? AllocateHandle(0) : nullptr);
  if (!list) return;
  imaging::ListFontFaceNames(list.Get());
  // Keeps the names in place while the reader points at them and the insertions resize the menu.
  const HandleLock lock(list.Get());
  for (ByteReader names(BytesOf(list.Get())); !names.AtEnd();)
    InsertMenuItem(menu, {.text = AsText(names.Bytes(names.U8()))}, kAfterLastItem);
}

void RemoveMenuEntry(MenuHandle menu, int16_t number) {
  const auto item = ItemOf(menu, number);
  if (item && Splice(menu, item->offset, item->Size(), ""))
    (*menu)->enableFlags = EnableFlagsAfterRemoval((*menu)->enableFlags, number);
}

int16_t CountMenuEntries(MenuHandle menu) {
  const auto view = ViewOf(menu);
  return view ? view->Count() : 0;
}

void StoreMenuEntryText(MenuHandle menu, int16_t number, const PString* text) {
  // Replaces the length byte and the text, and leaves the attributes behind them. Changing "Open"
  // to "Close..." puts 7 bytes in place of 5, as the points are packed into one character.
  if (const auto item = ItemOf(menu, number); item && text)
    Splice(menu, item->offset, 1 + item->text.size(), StoredItemText(WithEllipsisPacked(text->View())));
}

void FetchMenuEntryText(MenuHandle menu, int16_t number, PString* text) {
  if (const auto item = ItemOf(menu, number); item && text) text->Assign(WithEllipsisExpanded(item->text));
}

void SetMenuEntryEnabled(MenuHandle menu, int16_t number, bool enabled) {
  // Items from 32 on have no bit. Number 0 is the whole menu and needs only a valid one. A
  // negative number finds no item, so it never reaches the shift.
  if (number >= kEnableBits || (number == 0 ? !ViewOf(menu) : !ItemOf(menu, number))) return;
  const uint32_t bit = uint32_t{1} << number;
  (*menu)->enableFlags = enabled ? (*menu)->enableFlags | bit : (*menu)->enableFlags & ~bit;
}

}  // namespace hvml::menus
