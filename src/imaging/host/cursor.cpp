#include "imaging/host/cursor.h"

#include <windows.h>

namespace hvml::imaging {

void HideHostCursor() { ShowCursor(FALSE); }
void ShowHostCursor() { ShowCursor(TRUE); }

}  // namespace hvml::imaging
