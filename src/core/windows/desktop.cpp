/*
 * Gives the desktop a window record whose port becomes the default port, and runs a hidden window
 * whose timer posts idle messages to the other bound windows. Setting up binds the desktop first
 * and then makes the timer window. Taking down ends the timer window, unregisters the window
 * classes and detaches the windows still in the list, without freeing their records.
 */
#include "core/windows/desktop.h"

#include "core/dispatch/api_lock.h"
#include "core/low_memory/low_memory.h"
#include "core/windows/binding.h"
#include "core/windows/metrics.h"
#include "core/windows/window_list.h"
#include "core/windows/window_procedure.h"
#include "hvml/regions.h"
#include "support/result.h"

namespace hvml::windows {
namespace {

constexpr const char* kTimerClass = "Halvoriner";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMilliseconds = 60;

HWND gTimerWindow = nullptr;

void PostIdleMessages() {
  const core::GlobalLockScope lock;
  for (const ToolboxWindow window : WindowChain()) {
    const HWND native = BindingOf(window).native;
    // Posted rather than sent, so that no handler runs while the lock is held.
    if (native != GetDesktopWindow()) PostMessageA(native, kIdleMessage, 0, 0);
  }
}

LRESULT CALLBACK TimerWindowProc(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: SetTimer(native, kTimerId, kTimerMilliseconds, nullptr); break;
    case WM_DESTROY: KillTimer(native, kTimerId); break;
    case WM_TIMER: PostIdleMessages(); break;
  }
  return DefWindowProcA(native, message, wParam, lParam);
}

Error BindDesktop() {
  const Rect screen = RectFromNative(WindowRectOf(GetDesktopWindow()));
  gLowMemory.desktopRegion = AllocEmptyRegion();
  SetRegionToRect(gLowMemory.desktopRegion, &screen);

  // A port is opened on the main device, so without one the desktop is not adopted.
  DrawingPort* const port = gLowMemory.mainDevice ? AsPort(AdoptNativeWindow(GetDesktopWindow(), nullptr)) : nullptr;
  gLowMemory.defaultPort = gLowMemory.windowManagerPort = port;
  return port ? SetCurrentPort(port) : Error::kOutOfMemory;
}

}  // namespace

Error CreateTimerWindow() {
  TRY(BindDesktop());
  // A repeated call binds the desktop again but keeps the existing timer window.
  if (gTimerWindow) return Error::kNone;
  RegisterWindowClass(kTimerClass, TimerWindowProc);
  gTimerWindow =
      CreateWindowExA(0, kTimerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  return gTimerWindow ? Error::kNone : Error::kFailed;
}

void DestroyTimerWindow() {
  // Only its own thread can destroy a window. Any other can at least cut it off from this library.
  if (gTimerWindow && !DestroyWindow(gTimerWindow)) {
    // With the default procedure in place, the posted `WM_CLOSE` makes the owning thread destroy
    // the window without entering this library's procedure.
    SetWindowLongA(gTimerWindow, GWL_WNDPROC, reinterpret_cast<LONG>(DefWindowProcA));
    PostMessageA(gTimerWindow, WM_CLOSE, 0, 0);
  }
  gTimerWindow = nullptr;
  // A class cannot be unregistered while a window of it exists, so this follows the timer window's
  // end.
  for (const char* name : {kTimerClass, kWindowClass, kDialogClass}) UnregisterClassA(name, GetModuleHandleA(nullptr));

  for (const ToolboxWindow window : WindowChain()) DetachWindowInfo(window);
}

}  // namespace hvml::windows
