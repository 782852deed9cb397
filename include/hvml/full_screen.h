// Full-screen mode: a screen taken over for a movie, with the menu bar, the cursor and the taskbar out of the way.
#pragma once

#include "hvml/color.h"
#include "hvml/devices.h"
#include "hvml/window_manager.h"

namespace hvml {

/// What full-screen mode has changed, and undoes at its end.
struct FullScreenState;

enum FullScreenFlags : uint32_t {
  kFullScreenHideCursor = 1,
  kFullScreenKeepMenuBar = 4,  ///< The screen is covered below the menu bar.
  kFullScreenSizeOnly = 8,     ///< Only reports the size that the screen would have; nothing changes.
};

/// Takes over a screen, the main one for a null device. A wanted size, when both figures are given and not 0, may be
/// reached by scaling the screen; the size that the screen has then is stored back. With `window`, covers the screen
/// with a borderless window of the device's whole bounds, which shows `color` whenever any of it is drawn again.
/// Everything is undone on failure, and with kFullScreenSizeOnly.
inline constexpr Call<2, 563,
                      Error(FullScreenState** state, DeviceHandle device, int16_t* width, int16_t* height,
                            ToolboxWindow* window, const RgbColor* color, uint32_t flags)>
    FullScreenBegin;
/// Puts back what FullScreenBegin changed, and closes its window. Called on another thread than the one that began, it
/// has that thread close the window and show the cursor again when the thread next handles its messages.
inline constexpr Call<2, 564, Error(FullScreenState* state, uint32_t flags)> FullScreenEnd;

}  // namespace hvml
