/*
 * Sounds the system beep, and shows, hides or queries the taskbar, whose window is looked up
 * afresh for each call.
 */
#include "core/host/shell.h"

#include <windows.h>

namespace hvml::host {
namespace {

HWND TaskbarWindow() { return FindWindowA("Shell_TrayWnd", nullptr); }

}  // namespace

// The sign is extended on the way: -1 arrives as 0xFFFFFFFF, the simple beep.
void SystemBeep(int16_t kind) { MessageBeep(kind); }

int32_t SetTaskbarVisible(bool shown) {
  constexpr UINT kInPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  return SetWindowPos(TaskbarWindow(), nullptr, 0, 0, 0, 0, kInPlace | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

bool IsTaskbarVisible() { return IsWindowVisible(TaskbarWindow()); }

}  // namespace hvml::host
