// Movies that stand for another: the one that a data reference names, or one of several for the machine to choose from.
#pragma once

#include <optional>

#include "media/format/atom_types.h"
#include "support/result.h"

namespace hvml::media {

struct StoredDataReference {
  FourCc type = 0;  ///< 0 when there is no reference.
  ByteView data;
};

/// The body of 'dref'.
Result<StoredDataReference> ParseMovieReference(ByteReader body);

struct MovieAlternative {
  StoredDataReference reference;
  int32_t dataRate = 0;
  bool usable = true;  ///< This machine has every feature that it asks for.
};

/// The value of a feature of the machine; nothing for an unknown one.
using FeatureLookup = std::optional<uint32_t>(FourCc feature);

/// The body of 'rmra'.
Result<Buffer<MovieAlternative>> ParseAlternatives(ByteReader body, FeatureLookup* lookUp);

/// Of the usable alternatives, the fastest that the connection carries, or else the slowest; the last among equals.
/// There must be one alternative at least. The speed is asked for only when there is a choice.
const MovieAlternative& ChooseAlternative(std::span<const MovieAlternative> alternatives, int32_t (*connectionSpeed)());

}  // namespace hvml::media
