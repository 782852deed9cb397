// Regions: arbitrary sets of pixels. A call that is given a null region fails with kNullRegion and does nothing else.
#pragma once

#include "hvml/call.h"

namespace hvml {

struct BitMapRecord;

#pragma pack(push, 2)

/// A record of just these fields is the rectangle of its bounds. Behind any other stand its scan lines: each a y, an
/// even number of rising x values and kRegionEndMark; then one more kRegionEndMark. Each (y, x) inverts every pixel
/// below it and to its right.
struct RegionRecord {
  uint16_t size;  ///< In bytes, with the scan lines.
  Rect bounds;
};
static_assert(sizeof(RegionRecord) == 10);

#pragma pack(pop)

inline constexpr int16_t kRegionEndMark = 32767;
inline constexpr Rect kWideOpenRect = {-32767, -32767, 32767, 32767};

/// Null when there is no room.
inline constexpr Call<30, 64, RegionHandle()> AllocEmptyRegion;
/// Frees the region.
inline constexpr Call<30, 68, void(RegionHandle region)> ReleaseRegion;
/// Makes `destination` the same set as `source`; copying a region onto itself does nothing.
inline constexpr Call<30, 69, void(RegionHandle source, RegionHandle destination)> CopyRegionData;

/// Makes the region the empty rectangle at (0, 0).
inline constexpr Call<30, 70, void(RegionHandle region)> MakeRegionEmpty;
/// Makes the region this rectangle; an empty one gives the empty region.
inline constexpr Call<30, 71, void(RegionHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom)>
    SetRegionToCoords;
/// The same from a Rect.
inline constexpr Call<30, 72, void(RegionHandle region, const Rect* rect)> SetRegionToRect;
/// The set pixels of a one-bit image.
inline constexpr Call<30, 67, Error(RegionHandle region, const BitMapRecord* image)> RegionFromBitImage;

/// Moves the region by `dh` across and `dv` down.
inline constexpr Call<30, 73, void(RegionHandle region, int16_t dh, int16_t dv)> OffsetRegionBy;
/// Negative amounts grow the region.
inline constexpr Call<30, 74, void(RegionHandle region, int16_t dh, int16_t dv)> InsetRegionBy;
/// Moves and scales the region as `from` would have to be to become `to`. The wide-open region stays as it is.
inline constexpr Call<30, 115, void(RegionHandle region, const Rect* from, const Rect* to)> MapRegionBetweenRects;

// Set operations. The destination may be one of the operands; a failure leaves it empty.

/// What both have.
inline constexpr Call<30, 75, void(RegionHandle a, RegionHandle b, RegionHandle destination)> IntersectRegions;
/// What either has.
inline constexpr Call<30, 76, void(RegionHandle a, RegionHandle b, RegionHandle destination)> UnionRegions;
/// What `a` has and `b` has not.
inline constexpr Call<30, 77, void(RegionHandle a, RegionHandle b, RegionHandle destination)> SubtractRegions;
/// What one has and the other has not.
inline constexpr Call<30, 78, void(RegionHandle a, RegionHandle b, RegionHandle destination)> XorRegions;

/// Whether any pixel of the rectangle is in the region.
inline constexpr Call<30, 79, bool(const Rect* rect, RegionHandle region)> DoesRectTouchRegion;
/// Whether the pixel below and to the right of the point is in the region.
inline constexpr Call<30, 134, bool(Point point, RegionHandle region)> IsPointInRegion;
/// Compares the records, so two empty regions with different bounds differ.
inline constexpr Call<30, 80, bool(RegionHandle a, RegionHandle b)> RegionsEqual;
/// True for a region with empty bounds, and for a null one.
inline constexpr Call<30, 81, bool(RegionHandle region)> IsRegionEmpty;

/// Hides the pen and collects the outlines drawn in the current port. Only one port can do so at a time.
inline constexpr Call<30, 65, void()> StartRegionCapture;
/// Shows the pen and makes `region` what the outlines enclose; empty, with kRegionRecordingFull, if they were too many.
inline constexpr Call<30, 66, void(RegionHandle region)> FinishRegionCapture;

}  // namespace hvml
