// The first half of compressing a strip: deciding, within a byte target, how each block is to be coded.
#pragma once

#include "codecs/cvid/format.h"
#include "hvml/image_description.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::codecs::cvid {

/// Pixels in format kArgb. Beyond its edges an image repeats its last column and row.
struct Image {
  const uint8_t* pixels;
  ptrdiff_t rowBytes;
  int width;
  int height;
};

/// Four luminances, and U and V with 128 added.
using Vector = std::array<int16_t, 6>;

/// Qualities run from 0 to this, as callers give them.
inline constexpr int kBestQuality = kQualityLossless;

/// Each from 0 to kBestQuality.
struct Qualities {
  int spatial;
  int temporal;
};

struct StripTask {
  const Image* source;
  const Image* previous;  ///< Null when no block may be skipped.
  int top;
  int width;  ///< A multiple of 4, as are `top` and `height`.
  int height;
  bool isInterStrip;  ///< It updates its codebooks rather than replacing them.
  bool isGray;
  int entryBytes;
  int byteTarget;
  Qualities qualities;
};

enum class BlockKind : uint8_t { kSkipped, kV1, kV4 };

struct StripPlan {
  Buffer<BlockKind> blocks;
  Buffer<Vector> vectors[2];  ///< V4 and V1, in the order in which the blocks use them.
  int entries[2];             ///< How many entries of each codebook the target pays for.
  Qualities qualities;        ///< Those that could be afforded.
  int skipFraction;           ///< Of 256.
  int64_t motion;
};

Result<StripPlan> PlanStrip(const StripTask& task);

}  // namespace hvml::codecs::cvid
