/*
 * Receives the messages of the library's Win32 windows and decides who answers them. A message is
 * first offered to the event translation, then checked for palette changes, and then passed on by
 * window class: toolbox windows go to default processing, dialogs and other windows to handlers of
 * their own. An empty optional from HandleMessage asks NativeWindowProc for default processing,
 * which starts after the lock has been released.
 */
#include "core/windows/window_procedure.h"

#include "core/dispatch/api_lock.h"
#include "core/windows/frame.h"
#include "core/windows/metrics.h"
#include "core/windows/window_list.h"
#include "hvml/palettes.h"
#include "hvml/screen.h"
#include "support/text.h"

namespace hvml::windows {
namespace {

bool IsConsumedAsEvent(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  const Point where = PointFromPacked(GetMessagePos());
  // The procedure gets only four of these fields, so time and position come from the message last
  // retrieved. The event itself is dropped, as only the verdict counts.
  MSG whole = {native, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {where.h, where.v}};
  InputEvent event;
  return NativeMessageToEvent(&whole, &event);
}

/// False if the window has no palette.
bool ActivateOwnPalette(ToolboxWindow window) {
  if (!window || !GetWindowPalette(window)) return false;
  ActivateWindowPalette(window);
  return true;
}

void FollowPaletteChange(HWND native) {
  if (const ToolboxWindow window = WindowFromNativeHandle(native)) {
    ActivateOwnPalette(window);
  } else {
    ReloadSystemPaletteColors();
  }
}

std::optional<LRESULT> HandleMessage(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  const core::GlobalLockScope lock;
  if (IsConsumedAsEvent(native, message, wParam, lParam)) return 0;

  if (message == WM_QUERYNEWPALETTE && ActivateOwnPalette(WindowFromNativeHandle(native))) return true;
  // `wParam` names the window that caused the change; reacting to its own change could set off
  // another without end. The message still goes on to the class handlers.
  if (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != native) FollowPaletteChange(native);

  if (IsOfClass(native, kWindowClass)) return std::nullopt;
  if (IsOfClass(native, kDialogClass)) return HandleDialogMessage(native, message, wParam, lParam);
  return HandleFrameMessage(native, message, wParam, lParam);
}

}  // namespace

void RegisterWindowClass(const char* name, WNDPROC procedure) {
  // A system colour serves as a background brush when given as its number plus one, because the
  // numbers start at zero and a null brush means none.
  const WNDCLASSA description = {.style = CS_OWNDC,
                                 .lpfnWndProc = procedure,
                                 .hInstance = GetModuleHandleA(nullptr),
                                 .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                 .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                 .lpszClassName = name};
  RegisterClassA(&description);
}

void RegisterToolboxClasses() {
  RegisterWindowClass(kWindowClass, NativeWindowProc);
  RegisterWindowClass(kDialogClass, NativeWindowProc);
}

bool IsOfClass(HWND native, const char* name) {
  // A class name longer than 31 characters is cut short here and would not equal its full name.
  char own[32] = {};
  GetClassNameA(native, own, sizeof own);
  return EqualIgnoringCase(own, name);
}

LRESULT CALLBACK NativeWindowProc(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  // Default processing may loop for as long as the user drags the window, so it does not take the lock.
  const std::optional<LRESULT> answer = HandleMessage(native, message, wParam, lParam);
  return answer ? *answer : DefWindowProcA(native, message, wParam, lParam);
}

}  // namespace hvml::windows
