#pragma once

#include "codecs/common/canvas.h"
#include "codecs/common/frame_stream.h"
#include "codecs/smc/format.h"
#include "support/result.h"

namespace hvml::codecs::smc {

/// Reads up to the first opcode and answers the FrameFlags. With `endsByLength`, also ends the stream where the frame
/// says that it ends.
Result<uint8_t> ReadHeader(FrameStream& stream, bool endsByLength);

/// The sets of colours that a decoder remembers, from frame to frame. They are kept as indices, and so suit any
/// destination.
struct Rings {
  std::array<std::array<ColorSet, kRingEntries>, kRings> sets;
  std::array<uint8_t, kRings> next;
};

/// How block rows are drawn.
struct Drawing {
  /// Null `entries` leave the indices as they are. kCodecFailed for a format that the codec does not draw.
  static Result<Drawing> For(PixelFormat format, const uint32_t* entries, bool doubles);

  int pixelBytes;
  int scale;
  std::array<uint32_t, 256> pixels;  ///< For each index, as the destination stores it.
};

/// Decodes the block rows from `firstRow` to before `endRow`, where row 0 is at the canvas's top.
void DecodeRows(FrameStream& stream, Rings& rings, int width, const Drawing& drawing, const Canvas& canvas,
                int firstRow, int endRow);

/// Passes over block rows, taking note of their sets.
void SkipRows(FrameStream& stream, Rings& rings, int width, int rows);

}  // namespace hvml::codecs::smc
