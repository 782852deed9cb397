// Windows hooks, and what surrounds a modal dialog.
#pragma once

#include <windows.h>

#include "hvml/window_manager.h"

namespace hvml::windows {

/// Replaces the library's one hook of this kind; a null routine only removes it. Null on failure.
HHOOK InstallWindowsHook(int kind, HOOKPROC routine, HINSTANCE module, DWORD thread);
void RemoveAllHooks();

/// Disables `owner` and every other visible toolbox window, and makes Return and Escape press the default and the
/// cancel item of the front dialog. Either argument may be null.
void BeginModalWindows(ToolboxWindow dialog, HWND owner);
/// Gives the two keys back.
void EndModalHook();
/// Enables all toolbox windows and `owner`, and activates that.
void EndModalWindows(HWND owner);

}  // namespace hvml::windows
