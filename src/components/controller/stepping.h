// Moving by frames, and to the edges of the selection.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

void Step(Controller& c, int32_t count);
/// Moves on by a frame, if the one that is showing has had its time.
void PlayNextFrame(Controller& c);
/// The next end of the selection or of the movie in a direction.
TimeValue NextEdge(const Controller& c, int direction);

}  // namespace hvml::controller
