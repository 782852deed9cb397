// The set operations on regions. A row of more than 3,071 edges fails with kRegionTooLarge.
#pragma once

#include "imaging/regions/region_shape.h"

namespace hvml::imaging {

enum class RegionOperation { kIntersection, kDifference, kUnion, kExclusiveOr };

bool SameRegion(const RegionView& a, const RegionView& b);

/// The result where it takes no work: an operand, or a rectangle.
std::optional<RegionView> CombineAtOnce(RegionOperation operation, const RegionView& a, const RegionView& b);
/// The result in any case, by merging the scan lines.
Result<RegionShape> CombineShapes(RegionOperation operation, const RegionView& a, const RegionView& b);

/// Negative amounts grow the region.
Result<RegionShape> InsetShape(const RegionView& region, int dh, int dv);

}  // namespace hvml::imaging
