/*
 * Ties a toolbox window record to a Win32 window and unties it again. Adoption gathers every part
 * before it fills the record, then links the record into the window list and refreshes it from the
 * native window. Release unlinks it first, clears the ports that still point to it and then frees
 * the parts. The binding, reached through a handle in the record, remembers the native window and
 * whether the record itself must be freed.
 */
#include "core/windows/binding.h"

#include "core/low_memory/low_memory.h"
#include "core/windows/metrics.h"
#include "core/windows/mirror.h"
#include "core/windows/window_list.h"
#include "hvml/imaging.h"
#include "hvml/regions.h"
#include "hvml/strings.h"

namespace hvml::windows {
namespace {

constexpr const char* kInfoProperty = "WindowInfo";

/// The desktop belongs to every process, so it must carry no address of this one, and its text is no title.
bool IsDesktop(HWND native) { return native == GetDesktopWindow(); }

/// The thread's current port stays, unless it has none.
bool OpenPortOnScreen(ColorDrawingPort* port) {
  DrawingPort* const previous = GetCurrentPort(nullptr);
  const ScopedValue onScreen(gLowMemory.currentDevice, gLowMemory.mainDevice);
  OpenColorDrawingPort(port);
  const bool opened = !Failed(GetImagingError());
  // Opening a port makes it the current one, so the earlier port is put back.
  if (IsPort(previous)) SetCurrentPort(previous);
  return opened;
}

void ReadTitleFromNative(ToolboxWindow window, HWND native) {
  char text[sizeof(PString)];
  const int length = IsDesktop(native) ? 0 : GetWindowTextA(native, text, sizeof text);
  if (length > 0) StoreTitle(window, {text, static_cast<size_t>(length)});
}

bool FillRecord(ToolboxWindow window, HWND native, bool ownsRecord) {
  OwnedHandleTo<WindowBinding> binding(AllocateRecordHandle<WindowBinding>());
  OwnedObject<WindowInfo> info(NewObject<WindowInfo>());
  Region structure(AllocEmptyRegion());
  Region content(AllocEmptyRegion());
  Region update(AllocEmptyRegion());
  // The port comes last because no owner here would close it: once it is open, nothing below can
  // fail. The other parts free themselves on an early return.
  if (!binding || !info || !structure || !content || !update || !OpenPortOnScreen(&window->port)) return false;

  if (!IsDesktop(native)) SetPropA(native, kInfoProperty, info.Get());
  const Rect frame = RectFromNative(WindowRectOf(native));
  **binding.Get() = {frame, frame, native, info.Take(), ownsRecord};
  window->binding = binding.Take();
  window->structureRegion = structure.Take();
  window->contentRegion = content.Take();
  window->updateRegion = update.Take();
  ReadTitleFromNative(window, native);
  return true;
}

}  // namespace

ToolboxWindow AdoptNativeWindow(HWND native, void* storage) {
  // A window that is already bound keeps its record, and `storage` is then ignored.
  if (const ToolboxWindow bound = WindowFromNativeHandle(native)) return bound;
  if (!IsWindow(native)) return nullptr;

  OwnedObject<ToolboxWindowRecord> own(storage ? nullptr : NewObject<ToolboxWindowRecord>());
  const ToolboxWindow window = storage ? new (storage) ToolboxWindowRecord{} : own.Get();
  if (!window || !FillRecord(window, native, !storage)) return nullptr;

  LinkWindowInFront(window);
  RefreshWindowFromNative(window);
  SetRegionToRect(window->port.clipRegion, &window->port.portRect);
  return storage ? window : own.Take();
}

void ReleaseNativeWindowRecord(ToolboxWindow window) {
  if (!ListedWindow(window)) return;
  UnlinkWindow(window);
  if (gLowMemory.defaultPort == AsPort(window)) gLowMemory.defaultPort = gLowMemory.windowManagerPort = nullptr;
  if (GetCurrentPort(nullptr) == AsPort(window)) SetCurrentPort(nullptr);
  CloseColorDrawingPort(&window->port);
  DetachWindowInfo(window);

  // A copy, since the loop releases the binding's handle while `info` and `ownsRecord` are still
  // needed after it.
  const WindowBinding binding = BindingOf(window);
  for (const Handle part :
       std::initializer_list<Handle>{window->updateRegion, window->contentRegion, window->structureRegion,
                                     window->title, binding.savedVisibleRegion, window->binding}) {
    if (part) ReleaseHandle(part);
  }
  DisposeObject(binding.info);
  // Comes last, as the handles above are read from the record. A record in the caller's storage is
  // left alone.
  if (binding.ownsRecord) DisposeObject(window);
}

void DetachWindowInfo(ToolboxWindow window) {
  const HWND native = BindingOf(window).native;
  if (!IsDesktop(native)) RemovePropA(native, kInfoProperty);
  // Leaves null behind, so that detaching twice does not delete the region twice.
  if (const HRGN region = std::exchange(InfoOf(window).visibleRegion, nullptr)) DeleteObject(region);
}

void StoreTitle(ToolboxWindow window, std::string_view title) {
  const PString text = PString::From(title);
  if (window->title) ReleaseHandle(window->title);
  // Stays null when the handle cannot be made, as the old title is already gone.
  window->title = NewHandleFromString(&text).As<PString>();
}

}  // namespace hvml::windows
