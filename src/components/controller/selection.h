// The movie's selection, as the user changes it.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

Selection SelectionOf(const Controller& c);
TimeValue InMovieScale(const Controller& c, TimeRecord time);

/// Selects from the anchor on, or back from it.
void SetSelectionDuration(Controller& c, TimeValue duration);

// These send the actions, so that the filter sees them.

void Select(Controller& c, TimeValue from, TimeValue to);
void SelectNothing(Controller& c);
/// After a move from one time to another: brings the nearer end of the selection along, or starts a new one.
void ExtendSelection(Controller& c, TimeValue from, TimeValue to, bool afresh);

/// If editing is enabled and shift is held, the selection grows with what is played next.
void BeginSelectingByPlay(Controller& c, uint32_t modifiers);
void ContinueSelectingByPlay(Controller& c);

}  // namespace hvml::controller
