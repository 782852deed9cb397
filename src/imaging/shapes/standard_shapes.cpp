/*
 * Carries out the standard line and shape routines, which a port's table leads to. Each first adds
 * the shape to whatever is being recorded, be it a region, a polygon or a picture, and then draws
 * it. Recording does not depend on whether the pen is visible; drawing does. Drawing goes through
 * DrawOnEachScreenDevice, so the device-level code may run several times for one call, while
 * recording stays outside the callbacks and happens once.
 */
#include "imaging/shapes/standard_shapes.h"

#include "imaging/error.h"
#include "imaging/geometry/polygons.h"
#include "imaging/globals.h"
#include "imaging/pictures/recording.h"
#include "imaging/ports/current_port.h"
#include "imaging/regions/recording.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"
#include "imaging/shapes/fill_jobs.h"
#include "imaging/shapes/screen_passes.h"
#include "pixels/lines.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

using enum DrawingVerb;
using pixels::RoundedRect;

bool RecordsOutline(DrawingVerb verb) { return verb == kFrame && CurrentPort()->recordsRegion; }

// A visibility of zero still draws; only a negative one hides. The callback must bear being run
// more than once, and its bounds must cover all that it draws, or screens that show the rest are
// skipped.
template <typename Draw>
void DrawUnlessHidden(const Rect& bounds, const Draw& draw) {
  if (CurrentPort()->penVisibility >= 0) DrawOnEachScreenDevice(bounds, draw);
}

void SetPenLocation(Point location) {
  CurrentPort()->penLocation = location;
  if (ColorDrawingPort* port = CurrentColorPort()) port->penFraction = kHalfPixel;
}

// Rectangles

void DrawSide(const Rect& side, int thickness) {
  // A side one pixel thick is a single row or column, so it can be drawn as a thin line. The line
  // includes its end point, hence the 1 taken from right and bottom.
  if (thickness != 1) return FillRectOnDevice(kPaint, side);
  DrawLineOnDevice(side.TopLeft(), PointAt(side.right - 1, side.bottom - 1), pixels::kThinPen);
}

// The top and bottom sides take the full width, and the left and right ones only the height
// between them, so no pixel is drawn twice. For a rectangle 20 wide and 10 high with a 2 by 2 pen,
// the rows are 0 to 1 and 8 to 9, and the columns cover rows 2 to 7.
void FrameRectOnDevice(const Rect& rect, Point pen) {
  const Rect inner = Inset(rect, pen.h, pen.v);
  DrawSide({rect.top, rect.left, inner.top, rect.right}, pen.v);
  DrawSide({inner.bottom, rect.left, rect.bottom, rect.right}, pen.v);
  DrawSide({inner.top, rect.left, inner.bottom, inner.left}, pen.h);
  DrawSide({inner.top, inner.right, inner.bottom, rect.right}, pen.h);
}

void DrawRect(DrawingVerb verb, const Rect rect) {
  const Point pen = CurrentPort()->penSize;
  // A frame needs an interior. With a pen 2 high, a height of 5 leaves one row open, but a height
  // of 4 does not, and the whole rectangle is then filled with the frame verb.
  const bool isHollow = verb == kFrame && !rect.IsEmpty() && rect.Height() > 2 * pen.v && rect.Width() > 2 * pen.h;
  DrawUnlessHidden(rect, [&] { isHollow ? FrameRectOnDevice(rect, pen) : FillRectOnDevice(verb, rect); });
}

// Ovals

void RecordOvalIntoRegion(const RoundedRect& shape) {
  if (!shape.IsDrawable()) return;
  // Only the horizontal edges are handed over, each as a line from its left to its right end.
  ForEachOutlineEdge(shape,
                     [](int y, int left, int right) { RecordLineIntoRegion(PointAt(left, y), PointAt(right, y)); });
}

void DrawOval(DrawingVerb verb, const RoundedRect& shape, pixels::Arc arc = {}) {
  DrawUnlessHidden(shape.rect, [&] { DrawOvalOnDevice(verb, shape, arc); });
}

// Polygons

bool IsUprightRectangle(std::span<const Point> p) {
  // Accepts four corners, or five when the last closes the outline by repeating the first.
  if (p.size() != 4 && (p.size() != 5 || p[4] != p[0])) return false;
  // The first side may be vertical or horizontal, so both orders are tried.
  return (p[0].h == p[1].h && p[1].v == p[2].v && p[2].h == p[3].h && p[3].v == p[0].v) ||
         (p[0].v == p[1].v && p[1].h == p[2].h && p[2].v == p[3].v && p[3].h == p[0].h);
}

void RecordOutlineIntoPolygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  // RecordLineIntoPolygon is given only end points, so the pen has to be put at the first point
  // beforehand.
  PlacePenAt(points[0].h, points[0].v);
  for (const Point point : points.subspan(1)) RecordLineIntoPolygon(point);
}

void FramePolygon(const Rect& bounds, std::span<const Point> points) {
  DrawingPort& port = *CurrentPort();
  // The pen reaches beyond the points themselves, so the bounds are widened by its size.
  DrawUnlessHidden(pixels::PenRectForLine(bounds.TopLeft(), {bounds.bottom, bounds.right}, port.penSize), [&] {
    for (size_t i = 1; i < points.size(); ++i) DrawLineOnDevice(points[i - 1], points[i], port.penSize);
    if (!points.empty()) port.penLocation = points.back();
  });
}

// Regions

void FillRegion(DrawingVerb verb, RegionHandle region) {
  const Rect bounds = (*region)->bounds;
  DrawUnlessHidden(bounds, [&] { FillRectOnDevice(verb, bounds, region); });
}

void FrameRegion(RegionHandle region) {
  const DrawingPort& port = *CurrentPort();
  if (port.penVisibility < 0) return;
  const OwnedRegion ring(AllocEmptyRegion());
  if (!ring) return;
  CopyRegionData(region, ring.Get());
  InsetRegionBy(ring.Get(), port.penSize.h, port.penSize.v);
  // The region combined by exclusive or with its inset copy leaves just the border. A 10 by 10
  // square with a 1 by 1 pen leaves a ring one pixel wide.
  XorRegions(region, ring.Get(), ring.Get());
  // The steps above are checked only through the imaging error, so a ring is not painted while one
  // is set.
  if (!Failed(ImagingError())) FillRegion(kPaint, ring.Get());
}

}  // namespace

void PlacePenAt(int16_t h, int16_t v) {
  OwnGlobals().penFraction = kHalfPixel;
  SetPenLocation({v, h});
}

void DefaultLineToDrawing(Point to) {
  const DrawingPort& port = *CurrentPort();
  const Point from = port.penLocation;
  // An open polygon takes the line in preference to an open region.
  if (port.recordsPolygon) {
    RecordLineIntoPolygon(to);
  } else if (port.recordsRegion) {
    RecordLineIntoRegion(from, to);
  }
  RecordLineInPicture(from, to);
  DrawUnlessHidden(pixels::PenRectForLine(from, to, port.penSize), [&] { DrawLineOnDevice(from, to, port.penSize); });
  // The pen moves even when it is hidden and nothing was drawn.
  SetPenLocation(to);
}

void DefaultRectDrawing(DrawingVerb verb, const Rect* rect) {
  if (RecordsOutline(verb)) RecordRectIntoRegion(*rect);
  RecordRectShapeInPicture(kOpRect, verb, *rect);
  DrawRect(verb, *rect);
}

void DefaultOvalDrawing(DrawingVerb verb, const Rect* rect) {
  const RoundedRect shape = RoundedRect::Oval(*rect);
  if (RecordsOutline(verb)) RecordOvalIntoRegion(shape);
  RecordRectShapeInPicture(kOpOval, verb, *rect);
  DrawOval(verb, shape);
}

void DefaultRoundRectDrawing(DrawingVerb verb, const Rect* rect, int16_t ovalWidth, int16_t ovalHeight) {
  // Corner sizes are held between 0 and the rectangle's own: on a width of 20, an oval width of 30
  // becomes 20 and one of -5 becomes 0. The picture gets these adjusted sizes too.
  const RoundedRect shape = {*rect, std::max(std::min<int>(ovalWidth, rect->Width()), 0),
                             std::max(std::min<int>(ovalHeight, rect->Height()), 0)};
  if (RecordsOutline(verb)) RecordOvalIntoRegion(shape);
  RecordRoundRectInPicture(verb, *rect, PointAt(shape.ovalWidth, shape.ovalHeight));
  if (shape.ovalWidth == 0 || shape.ovalHeight == 0) return DrawRect(verb, *rect);
  DrawOval(verb, shape);
}

void DefaultArcDrawing(DrawingVerb verb, const Rect* rect, int16_t startAngle, int16_t arcAngle) {
  RecordArcInPicture(verb, *rect, startAngle, arcAngle);
  // An arc of no extent is still recorded in the picture, but draws nothing.
  if (arcAngle != 0) DrawOval(verb, RoundedRect::Oval(*rect), pixels::Arc::Of(startAngle, arcAngle));
}

void DefaultPolygonDrawing(DrawingVerb verb, PolygonHandle polygon) {
  if (!polygon) return SetImagingError(Error::kBadImagingArgument);
  // The points are a view into the polygon's block, which must not move while they are in use.
  const HandleLock lock(polygon);
  const Rect bounds = (*polygon)->bounds;
  const std::span<const Point> points = PointsOf(polygon);

  if (verb == kFrame && CurrentPort()->recordsPolygon) {
    RecordOutlineIntoPolygon(points);
  } else if (RecordsOutline(verb)) {
    RecordPolygonIntoRegion(polygon);
  }
  RecordPolygonInPicture(verb, bounds, points);

  if (verb == kFrame) return FramePolygon(bounds, points);
  if (IsUprightRectangle(points)) return DrawRect(verb, bounds);
  DrawUnlessHidden(bounds, [&] { FillPolygonOnDevice(verb, bounds, points); });
}

void DefaultRegionDrawing(DrawingVerb verb, RegionHandle region) {
  if (!region) return SetImagingError(Error::kNullRegion);
  if (RecordsOutline(verb)) RecordRegionIntoRegion(region);
  RecordRegionInPicture(verb, region);
  if (verb == kFrame) return FrameRegion(region);
  FillRegion(verb, region);
}

}  // namespace hvml::imaging
