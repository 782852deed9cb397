// The classes of the library's Win32 windows, and the procedure that they share.
#pragma once

#include <windows.h>

#include <optional>

#include "hvml/window_manager.h"

namespace hvml::windows {

inline constexpr const char* kWindowClass = "TovWindow";
inline constexpr const char* kDialogClass = "TovDialog";

/// For the host program's module. A class that exists already stays as it is.
void RegisterWindowClass(const char* name, WNDPROC procedure);
void RegisterToolboxClasses();
bool IsOfClass(HWND native, const char* name);

LRESULT CALLBACK NativeWindowProc(HWND native, UINT message, WPARAM wParam, LPARAM lParam);

/// Handles a message for a window of the dialog class; nothing leaves it to default processing.
std::optional<LRESULT> HandleDialogMessage(HWND native, UINT message, WPARAM wParam, LPARAM lParam);

/// Tells the dialog manager of a click, a key or an update. False if no dialog is in front.
bool ReportDialogHit(ToolboxWindow dialog, ControlDescription** control, EventKind kind);

}  // namespace hvml::windows
