// Regions that the media layer owns, as values. One that is absent sets no bounds, and has nothing to bound.
#pragma once

#include "hvml/image_compression.h"
#include "imaging/scopes.h"
#include "support/result.h"

namespace hvml::media {

inline Result<OwnedRegion> RegionOf(const Rect& rect) {
  OwnedRegion region(AllocEmptyRegion());
  if (!region) return Error::kOutOfMemory;
  if (!rect.IsEmpty()) SetRegionToRect(region.Get(), &rect);
  return region;
}

inline Result<OwnedRegion> EmptyRegion() { return RegionOf({}); }

/// The copy of an absent region is empty.
inline Result<OwnedRegion> CopyOf(RegionHandle source) {
  OwnedRegion copy = TRY(EmptyRegion());
  if (source) CopyRegionData(source, copy.Get());
  return copy;
}
inline Result<OwnedRegion> CopyOf(const OwnedRegion& source) { return CopyOf(source.Get()); }

inline Rect BoundsOf(const OwnedRegion& region) { return region ? (*region.Get())->bounds : Rect{}; }
inline bool IsEmpty(const OwnedRegion& region) { return BoundsOf(region).IsEmpty(); }

inline void Clip(OwnedRegion& region, const OwnedRegion& clip) {
  if (region && clip) IntersectRegions(region.Get(), clip.Get(), region.Get());
}

inline void Add(OwnedRegion& region, const OwnedRegion& more) {
  if (region && !IsEmpty(more)) UnionRegions(region.Get(), more.Get(), region.Get());
}

inline void Remove(OwnedRegion& region, const OwnedRegion& less) {
  if (region && !IsEmpty(less)) SubtractRegions(region.Get(), less.Get(), region.Get());
}

inline void Transform(OwnedRegion& region, const TransformMatrix3x3& matrix) {
  if (!IsEmpty(region) && matrix != kIdentityMatrix) TransformRegion(&matrix, region.Get());
}

/// What `region` and `clip` share.
inline Result<OwnedRegion> Clipped(const OwnedRegion& region, const OwnedRegion& clip) {
  OwnedRegion part = TRY(CopyOf(region));
  Clip(part, clip);
  return part;
}

}  // namespace hvml::media
