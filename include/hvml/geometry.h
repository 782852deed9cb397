// Points, rectangles, angles and polygons.
#pragma once

#include <span>

#include "hvml/call.h"

namespace hvml {

#pragma pack(push, 2)

/// The header of a polygon; its points follow it in drawing order.
struct PolygonRecord {
  uint16_t size;  ///< In bytes, with the points.
  Rect bounds;

  size_t Count() const { return size < sizeof *this ? 0 : (size - sizeof *this) / sizeof(Point); }
  std::span<Point> Points() { return {reinterpret_cast<Point*>(this + 1), Count()}; }
  std::span<const Point> Points() const { return {reinterpret_cast<const Point*>(this + 1), Count()}; }
};
static_assert(sizeof(PolygonRecord) == 10);

#pragma pack(pop)

using PolygonHandle = PolygonRecord**;

/// Sets the point to (h, v).
inline constexpr Call<30, 106, void(Point* point, int16_t h, int16_t v)> SetPointValue;
/// Adds `amount` to the point.
inline constexpr Call<30, 128, void(Point amount, Point* point)> AddPointTo;
/// Subtracts `amount` from the point.
inline constexpr Call<30, 133, void(Point amount, Point* point)> SubtractPointFrom;
/// Whether both coordinates agree.
inline constexpr Call<30, 129, bool(Point a, Point b)> PointsEqual;

/// Sets the four sides, as they are given.
inline constexpr Call<30, 37, void(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom)> SetRectCoords;
/// The smallest rectangle that has both points as corners.
inline constexpr Call<30, 131, void(Point a, Point b, Rect* rect)> RectFromTwoPoints;
/// Moves the rectangle by dh across and dv down.
inline constexpr Call<30, 38, void(Rect* rect, int16_t dh, int16_t dv)> OffsetRectBy;
/// Moves each side inwards by dh or dv; negative values move it outwards.
inline constexpr Call<30, 39, void(Rect* rect, int16_t dh, int16_t dv)> InsetRectBy;
/// False, and all zeros, when the two share no pixel.
inline constexpr Call<30, 40, bool(const Rect* a, const Rect* b, Rect* result)> IntersectTwoRects;
/// Empty rectangles count too.
inline constexpr Call<30, 41, void(const Rect* a, const Rect* b, Rect* result)> UnionOfTwoRects;
/// Whether all four sides agree.
inline constexpr Call<30, 42, bool(const Rect* a, const Rect* b)> RectsEqual;
/// True when the right is not past the left or the bottom not below the top.
inline constexpr Call<30, 43, bool(const Rect* rect)> RectHasNoArea;
/// Whether the pixel to the right of and below the point lies in the rectangle.
inline constexpr Call<30, 130, bool(Point point, const Rect* rect)> IsPointInRect;

// Mapping moves and scales as `from` would have to be to become `to`. A side of no length cannot be scaled: that fails
// with kBadParameter and changes nothing.

/// Maps a point; a failure goes to the imaging error.
inline constexpr Call<30, 113, void(Point* point, const Rect* from, const Rect* to)> MapPointBetweenRects;
/// Maps all four sides.
inline constexpr Call<30, 114, void(Rect* rect, const Rect* from, const Rect* to)> MapRectBetweenRects;
/// Maps every point and the bounds. kBadImagingArgument for a null polygon.
inline constexpr Call<30, 116, void(PolygonHandle polygon, const Rect* from, const Rect* to)> MapPolygonBetweenRects;
/// Scales a height and a width. What was positive stays at least 1.
inline constexpr Call<30, 112, void(Point* size, const Rect* from, const Rect* to)> ScaleSizeBetweenRects;

// Angles are whole degrees, clockwise from straight up. A slope is dh / dv.

/// Seen from the rectangle's centre, whose corners lie at 45 degrees whatever its shape. Also stored in `*angle`.
inline constexpr Call<30, 132, int16_t(const Rect* rect, Point point, int16_t* angle)> AngleOfPointInRect;
/// The slope of a line at the angle, for any number of degrees; INT32_MAX for a horizontal line.
inline constexpr Call<30, 219, Fixed(int16_t angle)> SlopeOfDegrees;
/// The angle, from 0 up to 180, of a line of that slope.
inline constexpr Call<30, 220, int16_t(Fixed slope)> DegreesOfSlope;

/// Hides the pen and collects the lines drawn in the current port into a new polygon; null on failure.
inline constexpr Call<30, 97, PolygonHandle()> StartPolygonCapture;
/// Shows the pen and gives the polygon its bounds.
inline constexpr Call<30, 98, Error()> FinishPolygonCapture;
/// Frees the polygon, ending its capture if it is being captured. kBadImagingArgument for null.
inline constexpr Call<30, 99, void(PolygonHandle polygon)> DisposePolygonHandle;
/// Moves every point and the bounds. kBadImagingArgument for null.
inline constexpr Call<30, 100, void(PolygonHandle polygon, int16_t dh, int16_t dv)> OffsetPolygonBy;

}  // namespace hvml
