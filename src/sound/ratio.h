// The arithmetic of rates and packets.
#pragma once

#include <cstdint>

#include "hvml/sound.h"
#include "support/checked.h"
#include "support/wide.h"

namespace hvml::sound {

// Rounds to the nearest hertz, adding the half in 64 bits so that the highest rates do not wrap.
constexpr uint32_t HertzOf(SoundRate rate) { return static_cast<uint32_t>((uint64_t{rate} + kFixedOne / 2) >> 16); }

template <typename T>
constexpr T RoundDown(T value, std::type_identity_t<T> step) {
  // A step of 0 must not reach the remainder; 10 by 4 gives 8.
  return step > 1 ? value - value % step : value;
}

}  // namespace hvml::sound
