// The desktop's port, and the hidden window whose timer keeps the toolbox windows' message loops turning.
#pragma once

#include "hvml/errors.h"

namespace hvml::windows {

Error CreateTimerWindow();
/// Also lets go of every window that is still bound.
void DestroyTimerWindow();

}  // namespace hvml::windows
