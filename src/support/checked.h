// Integer arithmetic that says what happens on overflow: it is reported, it saturates, or it wraps.
#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace hvml {

/// The exact sum as a T, or nothing if it does not fit.
template <std::integral T>
constexpr std::optional<T> CheckedAdd(std::integral auto a, std::integral auto b) {
  T sum;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

template <std::integral T>
constexpr std::optional<T> CheckedMultiply(std::integral auto a, std::integral auto b) {
  T product;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

/// The T nearest to `value`.
template <std::integral T>
constexpr T Saturate(std::integral auto value) {
  if (std::cmp_less(value, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (std::cmp_greater(value, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

template <std::integral T>
constexpr T WrappingAdd(T a, std::type_identity_t<T> b) {
  __builtin_add_overflow(a, b, &a);
  return a;
}

template <std::integral T>
constexpr T WrappingSubtract(T a, std::type_identity_t<T> b) {
  __builtin_sub_overflow(a, b, &a);
  return a;
}

template <std::integral T>
constexpr T WrappingMultiply(T a, std::type_identity_t<T> b) {
  __builtin_mul_overflow(a, b, &a);
  return a;
}

}  // namespace hvml
