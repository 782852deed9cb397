// Resource data is stored big-endian, with text in the platform's Roman character set. The well-known types are turned
// into host order and the host's code page as they are loaded. Nothing is ever turned back.
#pragma once

#include <span>

#include "hvml/types.h"
#include "support/bytes.h"

namespace hvml::resources {

struct BuiltInConverter {
  FourCc type;
  /// Works in place, and never beyond the data, whatever its counts say.
  void (*convert)(ByteSpan data);
};

extern const std::span<const BuiltInConverter> kBuiltInFlipperTable;

/// Null for a type that is handed over as stored.
const BuiltInConverter* FindBuiltInConverter(FourCc type);

/// The samples stay as they are: they are played most significant byte first.
void ConvertSound(ByteSpan data);

}  // namespace hvml::resources
