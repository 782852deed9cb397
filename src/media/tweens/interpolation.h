// The built-in types of tween.
#pragma once

#include <array>

#include "hvml/tweens.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::tweens {

constexpr bool IsBuiltIn(TweenType type) { return type >= TweenType::kShort && type <= TweenType::kDouble; }

/// In host order.
struct Value {
  alignas(double) std::array<uint8_t, sizeof(TransformMatrix3x3)> bytes;
  int32_t size;
};

/// How far `elapsed` is through `length`, from 0 to 1.
Fixed FractionOf(int64_t elapsed, int64_t length);

/// The value between the two that `stored` holds; for a region, its rectangle. kAtomNotFound when they are cut short.
Result<Value> Interpolate(TweenType type, ByteView stored, Fixed fraction);

}  // namespace hvml::tweens
