// The two steps of a picture that are followed by rows of pixels. Each takes them from the parser.
#pragma once

#include "imaging/pictures/parser.h"
#include "imaging/scopes.h"

namespace hvml::imaging {

/// Null for an image without one. It has room for every index, whatever its count.
Result<OwnedColorTable> MakeColorTable(const PictureImage& image);

/// Hands the image to the current port's bits routine: whole, or in bands when memory is short.
Error DrawPictureBits(PictureParser& parser, const step::DrawImage& bits, const Rect& destination, RegionHandle mask);

/// Makes a new pattern the one that the step describes.
Error ReadImagePattern(PictureParser& parser, const step::SetImagePattern& stored, PixelPatternRecord& pattern);

}  // namespace hvml::imaging
