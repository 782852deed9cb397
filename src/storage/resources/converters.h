// Resource data is stored big-endian, with text in the platform's Roman character set. The well-known types are turned
// into host order and the host's code page as they are loaded, and back as they are written.
#pragma once

#include <span>

#include "hvml/types.h"
#include "support/bytes.h"
#include "support/field_swapper.h"

namespace hvml::resources {

struct BuiltInConverter {
  FourCc type;
  /// Works in place, and never beyond the data, whatever its counts say. Either way it reads each count in the order
  /// that it finds it in.
  void (*convert)(ByteSpan data, FieldSwapper::Direction direction);
};

extern const std::span<const BuiltInConverter> kBuiltInFlipperTable;

/// Null for a type that is handed over as stored.
const BuiltInConverter* FindBuiltInConverter(FourCc type);

/// The samples of an extended header are swapped too; those of the others stay as they are.
void ConvertSound(ByteSpan data, FieldSwapper::Direction direction);

}  // namespace hvml::resources
