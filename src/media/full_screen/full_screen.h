/*
 * Declares the start and end of full-screen mode, joined by the state that one returns and the
 * other takes.
 */
#pragma once

#include "hvml/full_screen.h"

namespace hvml::media {

Error FullScreenBegin(FullScreenState** state, DeviceHandle device, int16_t* width, int16_t* height,
                      ToolboxWindow* window, const RgbColor* color, uint32_t flags);
Error FullScreenEnd(FullScreenState* state, uint32_t flags);

}  // namespace hvml::media
