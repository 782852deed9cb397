// The start-up's side of the shared state.
#pragma once

namespace hvml::imaging {

/// Fills the library's own state with one bits, and puts its own ImagingGlobals in force.
void ResetModuleState();

}  // namespace hvml::imaging
