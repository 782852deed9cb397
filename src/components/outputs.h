// Arguments through which a component delivers a value that its caller may not want.
#pragma once

#include <type_traits>

#include "support/result.h"

namespace hvml {

template <typename T>
constexpr void Deliver(T* output, std::type_identity_t<T> value) {
  if (output) *output = value;
}

/// Delivers a result's value, or answers its error.
template <typename T>
Error DeliverResult(T* output, Result<T> result) {
  if (result) Deliver(output, *result);
  return result.error();
}

}  // namespace hvml
