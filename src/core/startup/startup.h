#pragma once

#include "hvml/library.h"

namespace hvml::core {

Error InitializeMediaLayer(uint32_t flags);
int32_t TerminateMediaLayer();

}  // namespace hvml::core
