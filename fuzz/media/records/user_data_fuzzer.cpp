// Whatever the bytes, going through the types ends, and finds just the items that were counted, inside the list.
#include "media/user_data/item_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const hvml::media::ItemList items({data, size});
  for (hvml::FourCc type = items.NextType(0); type != 0; type = items.NextType(type)) {
    const int32_t count = items.Count(type);
    const auto last = items.Find(type, count);
    if (!last || last->End() > items.End() || items.End() > size || items.Find(type, count + 1)) __builtin_trap();
    const auto text = items.FindText(type, count, 0);
    if (text && text->offset + text->Size() > last->End()) __builtin_trap();
  }
  return 0;
}
