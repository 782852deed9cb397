// Building, combining and applying transformation matrices. A null matrix that is only read counts as the identity.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// The most that a matrix does. The kinds are ordered: those up to kScaleTranslate keep rectangles upright.
enum class MatrixKind : int16_t {
  kIdentity = 0,
  kTranslate = 1,
  kScale = 2,
  kScaleTranslate = 3,
  kLinear = 4,
  kLinearTranslate = 5,
  kPerspective = 6,
};

#pragma pack(push, 2)

struct FixedPoint {
  Fixed x;
  Fixed y;

  friend constexpr bool operator==(FixedPoint, FixedPoint) = default;
};

struct FixedRect {
  Fixed left;
  Fixed top;
  Fixed right;
  Fixed bottom;

  friend constexpr bool operator==(const FixedRect&, const FixedRect&) = default;
};

#pragma pack(pop)

/// The kind of the most that the matrix does.
inline constexpr Call<4, 20, MatrixKind(const TransformMatrix3x3* matrix)> MatrixKindOf;
/// Makes the matrix the identity.
inline constexpr Call<4, 21, void(TransformMatrix3x3* matrix)> ResetToIdentity;
/// Copies `source` into `copy`.
inline constexpr Call<4, 32, void(const TransformMatrix3x3* source, TransformMatrix3x3* copy)> DuplicateMatrix;
/// True when the two matrices are equal in every element.
inline constexpr Call<4, 33, bool(const TransformMatrix3x3* a, const TransformMatrix3x3* b)> MatricesMatch;

// Each of these adds a step after the matrix's mapping. (cx, cy) is the point that the step leaves in place.

/// Rotates by `degrees`, clockwise on the screen, about (cx, cy).
inline constexpr Call<4, 22, void(TransformMatrix3x3* matrix, Fixed degrees, Fixed cx, Fixed cy)> ComposeRotation;
/// Scales by `sx` and `sy` about (cx, cy).
inline constexpr Call<4, 23, void(TransformMatrix3x3* matrix, Fixed sx, Fixed sy, Fixed cx, Fixed cy)> ComposeScaling;
/// Skews x by `kx` times y, and y by `ky` times x, about (cx, cy).
inline constexpr Call<4, 24, void(TransformMatrix3x3* matrix, Fixed kx, Fixed ky, Fixed cx, Fixed cy)> ComposeSkew;
/// Moves by (dx, dy).
inline constexpr Call<4, 25, void(TransformMatrix3x3* matrix, Fixed dx, Fixed dy)> ComposeTranslation;
/// Adds `step` after `matrix`, and stores the product in `matrix`.
inline constexpr Call<4, 27, void(const TransformMatrix3x3* step, TransformMatrix3x3* matrix)> ComposeMatrices;
/// The step that maps `from` onto `to`.
inline constexpr Call<4, 29, void(TransformMatrix3x3* matrix, const Rect* from, const Rect* to)> MatrixFromRectPair;
/// The translation that brings the origin's image to (x, y).
inline constexpr Call<4, 26, void(TransformMatrix3x3* matrix, Fixed x, Fixed y)> StoreTranslation;
/// The translation that brings the top left corner of the bounds of `rect`'s image to (x, y).
inline constexpr Call<4, 31, void(TransformMatrix3x3* matrix, const Rect* rect, Fixed x, Fixed y)> MapRectThenMoveTo;

/// Makes the matrix do nothing but map `from` onto `to`.
inline constexpr Call<4, 30, void(TransformMatrix3x3* matrix, const Rect* from, const Rect* to)> ResetAndMapRect;
/// False only for a singular perspective matrix. The inverse of any other singular matrix saturates.
inline constexpr Call<4, 28, bool(const TransformMatrix3x3* matrix, TransformMatrix3x3* inverse)> InverseOfMatrix;

// Mapping in place. A point on or beyond the horizon of a perspective matrix cannot be mapped: kFailed.

/// Stops at the first point that cannot be mapped.
inline constexpr Call<4, 34, Error(const TransformMatrix3x3* matrix, FixedPoint* points, int32_t count)> MapFixedPoints;
/// Maps every point that it can, and answers for the last.
inline constexpr Call<4, 35, Error(const TransformMatrix3x3* matrix, Point* points, int32_t count)> MapIntPoints;
/// The rectangle becomes the bounds of its image; true when that is the image itself. `corners`, if given, receives
/// the images of the four corners, clockwise from the top left.
inline constexpr Call<4, 36, bool(const TransformMatrix3x3* matrix, FixedRect* rect, FixedPoint* corners)> MapFixedRect;
/// The same in pixels: the bounds are rounded to the nearest.
inline constexpr Call<4, 37, bool(const TransformMatrix3x3* matrix, Rect* rect, FixedPoint* corners)> MapIntRect;
/// A rectangle becomes the polygon of its image; another shape is resampled. kNullRegion for no region.
inline constexpr Call<4, 38, Error(RegionHandle region, const TransformMatrix3x3* matrix)> MapRegionThroughMatrix;

}  // namespace hvml
