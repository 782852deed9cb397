#pragma once

#include "imaging/scopes.h"
#include "media/tweens/tween_atoms.h"

namespace hvml::tweens {

/// The shape as a region, moved and scaled as `from` would have to be to become `to`. A picture fills `to`.
Result<OwnedRegion> PlaceShape(const Shape& shape, const Rect& from, const Rect& to);

}  // namespace hvml::tweens
