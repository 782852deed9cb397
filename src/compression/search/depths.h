/*
 * Settles on a depth the codec supports, or 0 for none.
 */
#pragma once

#include <cstdint>

namespace hvml::compression {

int16_t NearestSupportedDepth(uint16_t formatCapabilities, int16_t depth);

}  // namespace hvml::compression
