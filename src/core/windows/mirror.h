// Keeping a window's record in step with its Win32 window: the geometry, the visible region and the update region.
#pragma once

#include "hvml/window_manager.h"

namespace hvml::windows {

/// kNoNativeWindow for anything that is not a listed window.
Error RefreshWindowFromNative(const void* windowOrPort);
void RefreshAllWindowsFromNative();
/// The same for a listed window whose regions have been set by hand: sets them even if Windows reports no change.
void MirrorWindowAfresh(ToolboxWindow window);

/// What has changed since the last refresh: kDestinationClipChanged, else kDestinationResized, else kDestinationMoved.
Error CompareWindowWithNative(const void* windowOrPort);

/// Adds what Windows wants painted to the window's update region.
void AddNativeUpdateRegion(ToolboxWindow window);

}  // namespace hvml::windows
