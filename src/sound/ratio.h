// The arithmetic of rates and packets.
#pragma once

#include <cstdint>

#include "support/checked.h"
#include "support/wide.h"

namespace hvml::sound {

template <typename T>
constexpr T RoundDown(T value, std::type_identity_t<T> step) {
  return step > 1 ? value - value % step : value;
}

}  // namespace hvml::sound
