// Drawing something in the current port once for each screen that shows part of it.
#pragma once

#include "hvml/types.h"

namespace hvml::imaging {

/// Calls `draw(context)`: once if the port is not on the screen, otherwise once for each screen that `bounds` meets.
/// That screen is then the current device, the port's colours fit it, and the pen is where it was. Ends highlighting.
void DrawOnEachScreenDevice(const Rect& bounds, void (*draw)(const void* context), const void* context);

template <typename Draw>
void DrawOnEachScreenDevice(const Rect& bounds, const Draw& draw) {
  DrawOnEachScreenDevice(
      bounds, [](const void* context) { (*static_cast<const Draw*>(context))(); }, &draw);
}

}  // namespace hvml::imaging
