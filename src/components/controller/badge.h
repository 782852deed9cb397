// The badge marks a stopped movie whose bar is hidden. A click on it brings the bar back.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

/// Puts the badge in the corner of the movie's region.
void PlaceBadge(Controller& c);
/// What the icon covers within the clip; null if there is no room.
OwnedRegion BadgeRegion(const Controller& c);
bool BadgeBelongs(const Controller& c);
/// Shows or hides the badge, whichever the controller's state asks for.
void UpdateBadge(Controller& c);

Error DrawBadge(Controller& c, RegionHandle movieRegion, RegionHandle* badgeRegion);
/// Moves an outline from one rectangle of the controller's port to the other.
void AnimateZoom(const Controller& c, const Rect& from, const Rect& to);

}  // namespace hvml::controller
