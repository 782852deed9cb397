// Component video: two pixels in four bytes, Y0 U Y1 V. Luma has the full range, chroma is signed, and a row is padded
// to a whole pair. Here it is converted a row at a time, by formula.
#pragma once

#include <array>

#include "support/pixel_format.h"

namespace hvml::codecs::yuv {

constexpr int RowBytesOf(int width) { return width > 0 ? (width + 1) / 2 * 4 : 0; }

/// From kArgb pixels. If `width` is odd, the last pixel stands for its missing neighbour too.
void EncodeRow(const uint8_t* pixels, int width, uint8_t* row);

using LumaGamma = std::array<uint8_t, 256>;
LumaGamma LumaGammaOf(Fixed gamma);

/// To kArgb, kGray8, or kIndexed8 through the cells of a colour index table.
struct RowDecoding {
  PixelFormat format;
  const LumaGamma* gamma;  ///< Not applied to kArgb.
  const uint32_t* cells;
};

/// Decodes the pixels from `first` to before `end`; `pixels` is the place of the first.
void DecodeRow(const uint8_t* row, int first, int end, const RowDecoding& decoding, uint8_t* pixels);

}  // namespace hvml::codecs::yuv
