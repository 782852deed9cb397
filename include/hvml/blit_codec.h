// What the blit decompressor expects of a sequence. Its frames are plain pixels, or an RgbColor to fill with.
#pragma once

#include "hvml/types.h"

namespace hvml {

inline constexpr FourCc kBlitCodecType = "blit"_cc;

/// A required extension of the image description: what the description said before it became one of this codec.
inline constexpr FourCc kBlitFormatExtension = "pxfm"_cc;
struct BlitFormatExtension {
  FourCc codecType;  ///< A pixel format, or the raw codec's type to leave that to the depth.
  int32_t depth;
};

/// A data source that limits drawing to some square tiles. Its data are a word for each row of tiles from the top, in
/// which a set bit marks a tile to draw, the most significant the leftmost.
inline constexpr FourCc kBlitMaskSource = "mask"_cc;
inline constexpr int kBlitTileUnit = 16;
struct BlitMaskDescription {
  int32_t tileSize;  ///< A multiple of kBlitTileUnit, or the mask is ignored.
  int32_t rowCount;
};

/// A data source for 8-bit destinations: a raw image of the frame's size, which hides the frame wherever it is not 0.
inline constexpr FourCc kBlitBackgroundSource = "back"_cc;

}  // namespace hvml
