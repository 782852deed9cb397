// Any bytes, as a menu and as an item string.
#include "toolbox/menus/menu_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml;
  using namespace hvml::menus;

  std::vector<uint8_t> bytes(data, data + size);
  for (const NewMenuItem& item : ParseItemString(AsText(bytes))) {
    // Even an item parsed with an empty text must be stored with a first byte other than 0.
    if (StoredItemText(item.text)[0] == 0) __builtin_trap();
  }

  const auto menu = MenuView::Of(bytes);
  if (!menu) return 0;
  CharacterSet used;
  for (auto item = menu->First(); item; item = menu->After(*item))
    ConvertMenuTextForHost(WithEllipsisExpanded(item->text), item->attributes->key ^ item->attributes->style, used);
  // The offset behind the last item bounds the whole list, so one comparison covers every item.
  if (menu->OffsetBehind(menu->Count()) > size) __builtin_trap();
  return 0;
}
