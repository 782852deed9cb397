// The bare windows of the volume slider and the chapter menu.
#pragma once

#include "core/handles.h"
#include "hvml/window_manager.h"

namespace hvml::controller {

using PopUp = Owned<ToolboxWindow, DisposeToolboxWindow>;

/// Shows a window at `global`, or as near to it as fits the screen on which `click` lies. Null on failure.
PopUp ShowPopUp(const Rect& global, Point click);

}  // namespace hvml::controller
