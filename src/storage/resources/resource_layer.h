// Starting and stopping the resource manager.
#pragma once

#include "hvml/errors.h"
#include "hvml/types.h"
#include "support/bytes.h"

namespace hvml::resources {

/// Opens the library's own module as the system file.
Error InitResourceLayer();
/// Closes every resource file that is still open.
void TermResourceLayer();

/// Opens the module a second time, as the ordinary file from which the built-in components are registered.
Error OpenOwnResourceFile();
void CloseOwnResourceFile();

/// The data of the loaded resource of this type that holds `address`, or nothing. Data taken out of a resource is to be
/// read as its loading left it.
ByteView LoadedResourceHolding(FourCc type, const void* address);

}  // namespace hvml::resources
