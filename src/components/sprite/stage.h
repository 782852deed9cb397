// The sprite world, and how it follows the track's geometry. It is made when it is first needed.
#pragma once

#include "components/sprite/handler.h"

namespace hvml::sprite_handler {

/// For the key frame in use.
Error MakeStage(Handler& handler);
/// With its sprites.
void DisposeStage(Handler& handler);
/// Answers the error of a showing that failed until something changes that may let it succeed.
Error DrawStage(Handler& handler, uint32_t flags, uint32_t* answers);

Error DerivedSetDrawingTarget(Handler& handler, ColorDrawingPort* port, DeviceHandle device);
Error DerivedSetDimensions(Handler& handler, Fixed width, Fixed height);
Error DerivedSetMatrix(Handler& handler, const TransformMatrix3x3* matrix);
Error DerivedSetClip(Handler& handler, RegionHandle clip);
Error DerivedSetPlayHints(Handler& handler, uint32_t hints);
Error DerivedInvalidateArea(Handler& handler, RegionHandle area);

}  // namespace hvml::sprite_handler
