// The stored form of a media's data references: the 'dinf' atom.
#pragma once

#include "support/buffer.h"
#include "support/byte_writer.h"
#include "support/result.h"

namespace hvml::samples {

inline constexpr FourCc kDataInformationAtom = "dinf"_cc;

/// Descriptions name their data reference in 16 bits.
inline constexpr size_t kMaxDataReferences = INT16_MAX;

struct StoredReference {
  FourCc type;
  uint32_t attributes;
  ByteView data;
};

/// Reads the body of a 'dinf' atom. The references point into it.
Result<Buffer<StoredReference>> ReadDataInformation(ByteView body);

/// Writes a whole 'dinf' atom. A reference to the movie's own file goes without its data.
void WriteDataInformation(ByteWriter& out, std::span<const StoredReference> references);

}  // namespace hvml::samples
