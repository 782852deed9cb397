// What ties a window record to its Win32 window.
#pragma once

#include <windows.h>

#include "core/handles.h"
#include "hvml/window_manager.h"

namespace hvml {
namespace windows {

/// A host finds this in the window's property "WindowInfo".
struct WindowInfo {
  BOOL acceptsFrameClick = true;
  BOOL acceptsContentClick = true;
  /// These two are as the record last mirrored them. The region is in client coordinates.
  RECT windowRect = {};
  HRGN visibleRegion = nullptr;
};
static_assert(sizeof(WindowInfo) == 28);

}  // namespace windows

#pragma pack(push, 2)

struct WindowBinding {
  Rect zoomRect;
  Rect rectAtBinding;
  HWND native;
  windows::WindowInfo* info;
  Flag ownsRecord;
  /// Its activation and its focus give no events.
  Flag isDialog;
  /// During an update, the whole of the visible region; otherwise null.
  RegionHandle savedVisibleRegion;
  int16_t reserved;
  HMENU menuCopy;
};
static_assert(sizeof(WindowBinding) == 36 && offsetof(WindowBinding, native) == 16);

#pragma pack(pop)

namespace windows {

using Region = OwnedHandleTo<RegionRecord>;

/// These two need a listed window.
inline WindowBinding& BindingOf(ToolboxWindow window) { return **window->binding; }
inline WindowInfo& InfoOf(ToolboxWindow window) { return *BindingOf(window).info; }

ToolboxWindow AdoptNativeWindow(HWND native, void* storage);
void ReleaseNativeWindowRecord(ToolboxWindow window);

/// Takes from the Win32 window what the binding gave it, and leaves the record to go with the heap.
void DetachWindowInfo(ToolboxWindow window);

/// Changes only the record.
void StoreTitle(ToolboxWindow window, std::string_view title);

}  // namespace windows
}  // namespace hvml
