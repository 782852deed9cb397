// The region calls, for the imaging layer itself: these only ever set the imaging error.
#pragma once

#include "hvml/geometry.h"
#include "imaging/regions/region_shape.h"

namespace hvml::imaging {

/// Good until the handle is next resized.
RegionView ViewOf(RegionHandle region);

RegionHandle AllocEmptyRegion();
void ReleaseRegion(RegionHandle region);
void CopyRegionData(RegionHandle source, RegionHandle destination);

void MakeRegionEmpty(RegionHandle region);
void SetRegionToCoords(RegionHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom);
void SetRegionToRect(RegionHandle region, const Rect* rect);
Error RegionFromBitImage(RegionHandle region, const BitMapRecord* image);

void OffsetRegionBy(RegionHandle region, int16_t dh, int16_t dv);
void InsetRegionBy(RegionHandle region, int16_t dh, int16_t dv);
void MapRegionBetweenRects(RegionHandle region, const Rect* from, const Rect* to);

void IntersectRegions(RegionHandle a, RegionHandle b, RegionHandle destination);
void UnionRegions(RegionHandle a, RegionHandle b, RegionHandle destination);
void SubtractRegions(RegionHandle a, RegionHandle b, RegionHandle destination);
void XorRegions(RegionHandle a, RegionHandle b, RegionHandle destination);

bool DoesRectTouchRegion(const Rect* rect, RegionHandle region);
bool IsPointInRegion(Point point, RegionHandle region);
bool RegionsEqual(RegionHandle a, RegionHandle b);
bool IsRegionEmpty(RegionHandle region);

/// Makes `region` what these inversion points, in any order, describe; empty on failure.
Error StoreRegionPoints(std::span<const Point> points, RegionHandle region);
/// Makes `region` the shape; empty, with the imaging error set, when there is none.
Error StoreRegionShape(const Result<RegionShape>& shape, RegionHandle region);

}  // namespace hvml::imaging
