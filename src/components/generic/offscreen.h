// The world between the derived handler and the destination.
#pragma once

#include "components/generic/handler.h"

namespace hvml::generic_handler {

Rect DisplayBounds(const Handler& generic);
bool ModeIsOpaque(const Handler& generic);

/// Makes, keeps or drops the offscreen world, and tells the derived handler where to draw if that changes.
void UpdateOffscreen(Handler& generic);
/// The same for a new destination.
void Retarget(Handler& generic);

/// Copies the offscreen world into the current port, the destination, with the track's mode and matte.
Error ShowOffscreen(const Handler& generic, RegionHandle mask);

/// These two give the derived handler the track's own, as far as they apply where it draws.
Error SendMatrix(const Handler& generic);
Error SendClip(const Handler& generic);

}  // namespace hvml::generic_handler
