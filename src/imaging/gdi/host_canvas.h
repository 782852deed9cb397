// The pixel engine's way to the screen.
#pragma once

#include "pixels/bits_description.h"

namespace hvml::imaging {

/// Makes the description of a screen device's map, placed at `bounds`, one that can be drawn with. While the answer or
/// a copy of it lives, it keeps the surface locked or holds a device context. It has no pixels if that fails.
pixels::BlitBitsDescription ConnectToScreen(pixels::BlitBitsDescription bits, const PixelMapRecord& screen,
                                            const Rect& bounds);

}  // namespace hvml::imaging
