// The values that arrive at a track's inputs. They come out of another track's samples, so their size is not trusted.
#pragma once

#include <cstring>
#include <optional>

#include "hvml/track_inputs.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::inputs {

/// The bytes of a value, or nothing when the input has ended.
using InputData = std::optional<ByteView>;

/// For the arguments of a SetSourceSample that is not a flush.
inline InputData DataOf(const void* data, int32_t size) {
  if (!data) return std::nullopt;
  return ByteView(static_cast<const uint8_t*>(data), size > 0 ? size : 0);
}

/// A matrix, a GraphicsModeInput or a number; kBadParameter when the data is too short for it.
template <typename Value>
Result<Value> ReadValue(ByteView data) {
  if (data.size() < sizeof(Value)) return Error::kBadParameter;
  Value value;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

/// The same, passing on that the input has ended.
template <typename Value>
Result<std::optional<Value>> ReadOptionalValue(InputData data) {
  if (!data) return std::optional<Value>();
  return std::optional<Value>(TRY(ReadValue<Value>(*data)));
}

/// The bytes of the region that the data starts with; kBadParameter when that is malformed or longer than the data.
Result<ByteView> ReadRegion(ByteView data);

}  // namespace hvml::inputs
