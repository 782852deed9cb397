// Editing the movie's selection, with one level of undo.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

Error EnableEditing(Controller& c, bool enabled);
Movie CopySelection(Controller& c);
Movie CutSelection(Controller& c);
Error PasteMovie(Controller& c, Movie source);
Error ClearSelection(Controller& c);
Error UndoEdit(Controller& c);

/// The ControllerInfoFlags that say which edits are possible.
uint32_t PossibleEdits(const Controller& c);

}  // namespace hvml::controller
