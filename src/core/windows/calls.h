// The routines behind the window manager's calls.
#pragma once

#include "hvml/window_manager.h"

namespace hvml::windows {

// With null `storage` the record is allocated and goes with the window. Otherwise it is built in
// the caller's storage, which remains the caller's. Null bounds give no window.
WindowMaker<PString> NewToolboxWindow;
WindowMaker<char> NewToolboxWindowCString;
// Null when the resource is too short for its fixed fields.
ToolboxWindow NewToolboxWindowFromResource(int16_t id, void* storage, ToolboxWindow behind);
// Ends the record as well as the Win32 window, so `window` must not be used afterwards.
void DestroyNativeWindow(ToolboxWindow window);

void SetToolboxWindowTitle(ToolboxWindow window, const PString* title);
void CopyWindowTitle(ToolboxWindow window, PString* title);

void ActivateNativeWindow(ToolboxWindow window);
void HideToolboxWindow(ToolboxWindow window);
void ShowToolboxWindow(ToolboxWindow window);
void SetNativeWindowShown(ToolboxWindow window, uint8_t mode);
void MoveToolboxWindow(ToolboxWindow window, int16_t h, int16_t v, bool);
void SizeToolboxWindow(ToolboxWindow window, int16_t width, int16_t height, bool update);
void ZoomToolboxWindow(ToolboxWindow window, int16_t part, bool);
int16_t FindWindowPartAtPoint(Point global, ToolboxWindow* window);

void InvalidateWindowRect(const Rect* rect);
void InvalidateWindowRegion(RegionHandle region);
void ValidateWindowRect(const Rect* rect);
void RecomputeWindowRegions(ToolboxWindow window);
void RestoreSavedVisibleRegion(ToolboxWindow window);

}  // namespace hvml::windows
