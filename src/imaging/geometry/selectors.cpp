/*
 * Serves the geometry calls: small functions adapt the C-style arguments to the layer's
 * value-based helpers, and kRows ties each public selector to its implementation. Results go back
 * through pointers or as return values, and failures go to the imaging error. Angles, mappings and
 * polygons are worked out elsewhere in the layer; this code only passes them on.
 */
#include "imaging/geometry/angles.h"
#include "imaging/geometry/mapping.h"
#include "imaging/geometry/polygons.h"
#include "imaging/serve.h"
#include "support/geometry.h"

namespace hvml {
namespace imaging {
namespace {

// A Point holds v before h, the reverse of the arguments: h 3 and v 7 are stored as {7, 3}.
void SetPointValue(Point* point, int16_t h, int16_t v) { *point = {v, h}; }
void AddPointTo(Point amount, Point* point) { *point = *point + amount; }
void SubtractPointFrom(Point amount, Point* point) { *point = *point - amount; }
bool PointsEqual(Point a, Point b) { return a == b; }

// A Rect is stored as top, left, bottom, right, so left 1, top 2, right 3, bottom 4 becomes {2, 1,
// 4, 3}.
void SetRectCoords(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  *rect = {top, left, bottom, right};
}

// The points may be given in either order, because BoundsOf works out the edges from both.
void RectFromTwoPoints(Point a, Point b, Rect* rect) {
  const Point corners[] = {a, b};
  *rect = BoundsOf(corners);
}

// The result is written even when the answer is false, so a caller cannot count on its old value
// surviving.
bool IntersectTwoRects(const Rect* a, const Rect* b, Rect* result) {
  *result = Intersection(*a, *b);
  return !result->IsEmpty();
}

void OffsetRectBy(Rect* rect, int16_t dh, int16_t dv) { *rect = Offset(*rect, dh, dv); }
void InsetRectBy(Rect* rect, int16_t dh, int16_t dv) { *rect = Inset(*rect, dh, dv); }
void UnionOfTwoRects(const Rect* a, const Rect* b, Rect* result) { *result = Enclosing(*a, *b); }
bool RectsEqual(const Rect* a, const Rect* b) { return *a == *b; }
bool RectHasNoArea(const Rect* rect) { return rect->IsEmpty(); }
bool IsPointInRect(Point point, const Rect* rect) { return Contains(*rect, point); }

// Serves points and rectangles alike, as the type of the shape picks the RectMapping operator. On
// failure the shape is left unchanged.
template <typename Shape>
void MapBetweenRects(Shape* shape, const Rect* from, const Rect* to) {
  const Result<RectMapping> map = RectMapping::Between(*from, *to);
  if (!map) return SetImagingError(map.error());
  *shape = (*map)(*shape);
}

// Unlike the mappings above, this reports no error for a source without height or width; ScaleSize
// leaves the sides concerned alone.
void ScaleSizeBetweenRects(Point* size, const Rect* from, const Rect* to) { *size = ScaleSize(*size, *from, *to); }

int16_t AngleOfPointInRect(const Rect* rect, Point point, int16_t* angle) {
  const Result<int16_t> found = AngleInRect(*rect, point);
  // On failure the answer is 0 and `angle` is not written. Since 0 also means straight up, only
  // the reported error tells the two apart.
  if (Failed(Report(found.error()))) return 0;
  if (angle) *angle = *found;
  return *found;
}

}  // namespace
}  // namespace imaging

namespace {

using imaging::ServeImaging;
using imaging::ServeInPort;

// The unqualified names are the public selectors and the qualified ones their implementations.
// Starting and finishing a polygon dereference the current port, so those two go through
// ServeInPort; a new row that does so belongs there too.
constexpr Row kRows[] = {
    ServeImaging<SetPointValue, imaging::SetPointValue>,
    ServeImaging<AddPointTo, imaging::AddPointTo>,
    ServeImaging<SubtractPointFrom, imaging::SubtractPointFrom>,
    ServeImaging<PointsEqual, imaging::PointsEqual>,

    ServeImaging<SetRectCoords, imaging::SetRectCoords>,
    ServeImaging<RectFromTwoPoints, imaging::RectFromTwoPoints>,
    ServeImaging<OffsetRectBy, imaging::OffsetRectBy>,
    ServeImaging<InsetRectBy, imaging::InsetRectBy>,
    ServeImaging<IntersectTwoRects, imaging::IntersectTwoRects>,
    ServeImaging<UnionOfTwoRects, imaging::UnionOfTwoRects>,
    ServeImaging<RectsEqual, imaging::RectsEqual>,
    ServeImaging<RectHasNoArea, imaging::RectHasNoArea>,
    ServeImaging<IsPointInRect, imaging::IsPointInRect>,

    ServeImaging<MapPointBetweenRects, imaging::MapBetweenRects<Point>>,
    ServeImaging<MapRectBetweenRects, imaging::MapBetweenRects<Rect>>,
    ServeImaging<MapPolygonBetweenRects, imaging::MapPolygonBetweenRects>,
    ServeImaging<ScaleSizeBetweenRects, imaging::ScaleSizeBetweenRects>,

    ServeImaging<AngleOfPointInRect, imaging::AngleOfPointInRect>,
    ServeImaging<SlopeOfDegrees, imaging::SlopeOfDegrees>,
    ServeImaging<DegreesOfSlope, imaging::DegreesOfSlope>,

    ServeInPort<StartPolygonCapture, imaging::StartPolygonCapture>,
    ServeInPort<FinishPolygonCapture, imaging::FinishPolygonCapture>,
    ServeImaging<DisposePolygonHandle, imaging::DisposePolygonHandle>,
    ServeImaging<OffsetPolygonBy, imaging::OffsetPolygonBy>,
};

}  // namespace

// A constexpr variable would have internal linkage by default; extern lets other code link to this
// one.
extern constexpr SelectorGroup kGeometrySelectors = kRows;

}  // namespace hvml
