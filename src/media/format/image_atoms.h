// The atoms that hold records of the imaging layer. Each record is checked against its atom, since those who use it
// later go by the lengths that it claims. All stay in stored byte order.
#pragma once

#include "media/format/atom_types.h"
#include "support/result.h"

namespace hvml::media {

/// These two answer the record, or nothing for an empty body.
Result<ByteView> ParseRegion(ByteView body);
Result<ByteView> ParseColorTable(ByteView body);

struct StoredImage {
  ByteView description;
  ByteView data;
};

Result<StoredImage> ParseMatteImage(ByteReader body, MovieFormat format);

}  // namespace hvml::media
