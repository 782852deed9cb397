// Drag and drop. The drag service of this platform never starts a drag and never calls a handler; the controller still
// registers its handlers for the movie's window, as it would with a working service, and takes them back.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

/// Registers the handlers for the movie's window when it is not the one they were registered for.
void InstallDragHandlers(Controller& c);
void RemoveDragHandlers(Controller& c);
void SetDragEnabled(Controller& c, bool enabled);
/// After a single click in the movie: a drag of the movie would begin here once the mouse moved far enough.
void StartDrag(Controller& c, Point click);

}  // namespace hvml::controller
