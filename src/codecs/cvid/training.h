// The second half of compressing a strip: fitting a codebook to the vectors that its blocks need.
#pragma once

#include <bitset>

#include "codecs/cvid/analysis.h"
#include "hvml/codec_records.h"

namespace hvml::codecs::cvid {

using EntrySet = std::bitset<kCodebookEntries>;

/// A codebook as the decoder has it.
struct TrainedCodebook {
  std::array<Vector, kCodebookEntries> words;
  EntrySet known;
  std::array<uint16_t, kCodebookEntries> timesSent;  ///< Since the last key strip.
};

struct Training {
  Buffer<uint8_t> indices;  ///< For each vector.
  EntrySet changed;         ///< In a codebook that was empty, the first so many.
};

/// Changes at most `allowance` entries. `patience` is the share by which a round of refinement must lower the error for
/// another to follow, as its reciprocal. `progress` hears of each round, and may cancel.
Result<Training> Train(TrainedCodebook& codebook, std::span<const Vector> vectors, int allowance, int patience,
                       const ProgressRecord& progress);

}  // namespace hvml::codecs::cvid
