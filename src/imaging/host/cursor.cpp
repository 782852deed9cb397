#include "imaging/host/cursor.h"

#include <windows.h>

#include <vector>

#include "core/low_memory/low_memory.h"
#include "support/scope.h"

namespace hvml::imaging {
namespace {

constexpr int kCursorSide = 16;

HCURSOR gToolboxCursor = nullptr;

/// The screen is ANDed with one plane and then XORed with the other, so black is the mask and the image together, and
/// the image alone inverts.
HCURSOR MakeHostCursor(const CursorRecord& cursor) {
  const int width = std::max(GetSystemMetrics(SM_CXCURSOR), kCursorSide);
  const int height = std::max(GetSystemMetrics(SM_CYCURSOR), kCursorSide);
  const int rowWords = (width + 15) / 16;
  std::vector<uint16_t> andPlane(rowWords * height, 0xFFFF);
  std::vector<uint16_t> xorPlane(rowWords * height, 0);
  for (int row = 0; row < kCursorSide; ++row) {
    andPlane[row * rowWords] = ~cursor.mask[row];
    xorPlane[row * rowWords] = cursor.mask[row] ^ cursor.image[row];
  }
  return CreateCursor(GetModuleHandleA(nullptr), cursor.hotSpot.h, cursor.hotSpot.v, width, height, andPlane.data(),
                      xorPlane.data());
}

}  // namespace

void HideHostCursor() { ShowCursor(FALSE); }
void ShowHostCursor() { ShowCursor(TRUE); }

void SetToolboxCursor(const CursorRecord* cursor) {
  const ScopedValue busy(gLowMemory.cursorBusy, true);
  const HCURSOR made = cursor ? MakeHostCursor(*cursor) : nullptr;
  if (!made) return;
  SetCursor(made);
  DestroyToolboxCursor();
  gToolboxCursor = made;
}

void SetColorCursorImage(ColorCursorHandle cursor) {
  if (cursor && *cursor) SetToolboxCursor(&(*cursor)->plain);
}

void DestroyToolboxCursor() {
  if (!gToolboxCursor) return;
  // The host cannot destroy the cursor that it shows.
  if (GetCursor() == gToolboxCursor) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  DestroyCursor(std::exchange(gToolboxCursor, nullptr));
}

}  // namespace hvml::imaging
