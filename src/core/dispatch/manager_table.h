#pragma once

#include "core/dispatch/serve.h"

namespace hvml::core {

/// The row of one call, or null for an empty slot and for any numbers outside the tables.
const Row* FindRow(uint32_t manager, int32_t number);

}  // namespace hvml::core
