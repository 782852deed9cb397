// Which converter a resource goes through when it is loaded: a built-in one, or one that the host has registered.
#pragma once

#include "hvml/resources.h"

namespace hvml::resources {

/// A load succeeds whatever its converter answers.
void FlipResource(FourCc type, Handle resource);

int32_t RegisterResourceFlipper(FourCc type, ResourceFlipper flipper);
void ForgetResourceFlippers();

}  // namespace hvml::resources
