// A region seen through a matrix, a pixel at a time.
#pragma once

#include "imaging/regions/region_shape.h"
#include "support/matrix.h"

namespace hvml::imaging {

/// Where the image of a region with these bounds lies, in whole pixels.
Rect ImageBoxOf(const Rect& bounds, const math::Matrix& matrix);

/// The pixels of `box` whose centres the inverse of `matrix` takes into pixels of the region. A centre, unlike a
/// corner, lies inside the pixel that it comes from whichever way the matrix turns or mirrors the axes, so a mirrored
/// or turned region keeps all of its columns and rows. Empty when the matrix has no inverse.
Result<RegionShape> ResampleShape(const RegionView& region, const math::Matrix& matrix, const Rect& box);

}  // namespace hvml::imaging
