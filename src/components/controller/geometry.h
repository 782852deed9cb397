// The controller's port, bounds, clips and visibility, as hosts get and set them.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

// With a movie present, an attached controller takes its bar from the movie box; a detached one
// uses the rect last requested.
Error SetAttached(Controller& c, bool attached);
Error SetPort(Controller& c, Port port);
Error SetVisible(Controller& c, bool visible);

Error GetBoundsRect(Controller& c, Rect* bounds);
// LayOutParts overwrites c.bar.bounds with a rect derived from the movie box whenever the
// controller is attached and has a movie.
Error SetBoundsRect(Controller& c, const Rect* bounds);
RegionHandle GetBoundsRegion(Controller& c);
RegionHandle GetWindowRegion(Controller& c, Port window);
Error PointInController(Controller& c, Point point, Flag* inside);
bool IsInBar(const Controller& c, Point point);

Error SetClip(Controller& c, RegionHandle clip, RegionHandle movieClip);
Error GetClip(Controller& c, RegionHandle* clip, RegionHandle* movieClip);
Error Invalidate(Controller& c, Port window, RegionHandle region);

}  // namespace hvml::controller
