// Any bytes, as each of the resources that describe a dialog.
#include "toolbox/dialogs/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml::dialogs;
  constexpr size_t kItemHeadBytes = 14;

  ReadDialogTemplate({data, size});
  ReadAlertTemplate({data, size});
  ReadControlTemplate({data, size});
  size_t used = 0;
  for (const ItemTemplate& item : ReadItemTemplates({data, size})) {
    item.Number();
    used += kItemHeadBytes + item.data.size();
  }
  if (used > size) __builtin_trap();
  return 0;
}
