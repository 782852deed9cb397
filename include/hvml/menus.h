// The menu manager.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// If the frame window is the active one, gives it the menu bar anew.
inline constexpr Call<22, 31, void()> RebuildMenuBar;

}  // namespace hvml
