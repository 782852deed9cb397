// Integers at any address, in a stated byte order.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>

namespace hvml {

// LoadLittle and StoreLittle copy host bytes as they lie, which is little-endian only on such a
// host, so any other must not build.
static_assert(std::endian::native == std::endian::little);

// The cast to unsigned keeps a sign from spreading into the wider builtin argument: 0x1234 becomes
// 0x3412.
template <std::integral T>
constexpr T ByteSwapped(T value) {
  if constexpr (sizeof(T) == 1) return value;
  if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
  if constexpr (sizeof(T) == 4) return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
  if constexpr (sizeof(T) == 8) return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(value)));
}

template <std::integral T>
inline T LoadLittle(const void* address) {
  T value;
  // The address may have any alignment, so the bytes are copied rather than read through a T
  // pointer.
  std::memcpy(&value, address, sizeof value);
  return value;
}

// The value cannot deduce T, so each caller must name the stored width.
template <std::integral T>
inline void StoreLittle(void* address, std::type_identity_t<T> value) {
  std::memcpy(address, &value, sizeof value);
}

template <std::integral T>
inline T LoadBig(const void* address) {
  return ByteSwapped(LoadLittle<T>(address));
}

template <std::integral T>
inline void StoreBig(void* address, std::type_identity_t<T> value) {
  StoreLittle<T>(address, ByteSwapped(value));
}

/// Turns each field from stored order into host order, or back.
template <std::integral... T>
constexpr void SwapInPlace(T&... fields) {
  ((fields = ByteSwapped(fields)), ...);
}

}  // namespace hvml
