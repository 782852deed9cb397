// Starting and stopping the resource manager.
#pragma once

#include "hvml/errors.h"

namespace hvml::resources {

/// Opens the library's own module as the system file.
Error InitResourceLayer();
/// Closes every resource file that is still open.
void TermResourceLayer();

/// Opens the module a second time, as the ordinary file from which the built-in components are registered.
Error OpenOwnResourceFile();
void CloseOwnResourceFile();

}  // namespace hvml::resources
