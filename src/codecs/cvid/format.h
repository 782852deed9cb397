// The vector-quantisation format.
//
// A frame is a header and up to three strips, one below the other. A strip updates its two codebooks, which last from
// frame to frame, and then codes its blocks of 4 x 4 pixels: as one entry of the V1 codebook, enlarged; as four entries
// of the V4 codebook; or not at all. Everything is a chunk: an id (1 byte) and a length with the header (3).
//
//   frame   flags (1)  length (3)  width (2)  height (2)  strips (2)
//   strip   chunk header  top, left, bottom, right (2 each)  V4 codebook  V1 codebook  blocks
//   entry   four luminances, row by row, and signed U and V; or four indices
#pragma once

#include <algorithm>
#include <array>

#include "support/pixel_format.h"

namespace hvml::codecs::cvid {

inline constexpr uint8_t kKeyFrame = 0;
inline constexpr uint8_t kInterFrame = 1;
inline constexpr int kFrameHeaderBytes = 10;
inline constexpr int kChunkHeaderBytes = 4;
/// A chunk header is one big-endian word: the id in the top byte, the length below it.
inline constexpr int kChunkIdShift = 24;
inline constexpr uint32_t kChunkLengthBits = 0x00FFFFFF;
inline constexpr int kMaxStrips = 3;
inline constexpr int kCodebookEntries = 256;
inline constexpr int kBlockSide = 4;

enum ChunkId : uint8_t {
  kKeyStrip = 0x10,
  kInterStrip = 0x11,

  kCodebook = 0x20,  ///< With any of the next three.
  kIsPartial =
      0x01,  ///< Each 32 entries have a word that tells which of them follow. Only, and always, in an inter strip.
  kIsV1 = 0x02,
  kIsIndexed = 0x04,

  kBlocks = 0x30,           ///< A bit for each block: V4 or V1. The bits come in words, each ahead of its blocks.
  kBlocksWithSkips = 0x31,  ///< Before that bit, one that tells whether the block is coded at all.
  kV1Blocks = 0x32,         ///< No bits.
};

/// As 0x00RRGGBB.
constexpr uint32_t ColorOf(int y, int u, int v) {
  const auto channel = [](int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
  return Argb(0, channel(y + 2 * v), channel(y - ((u + 2 * v) >> 1)), channel(y + 2 * u));
}

constexpr int RoundedUpToBlocks(int pixels) { return (pixels + kBlockSide - 1) & -kBlockSide; }

}  // namespace hvml::codecs::cvid
