// Units of time that the library converts between.
#pragma once

#include <cstdint>

namespace hvml {

inline constexpr int32_t kMicrosecondsPerMillisecond = 1000;
inline constexpr int32_t kMicrosecondsPerSecond = 1'000'000;

}  // namespace hvml
