// The shape calls only hand their arguments to the current port's routines.
#include "hvml/shapes.h"
#include "imaging/globals.h"
#include "imaging/ports/patterns.h"
#include "imaging/serve.h"
#include "imaging/shapes/standard_shapes.h"
#include "imaging/transfer/direct_access.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

using enum DrawingVerb;

// Looks up the routine in the port's table by a pointer to its member, so one template serves
// every slot. The access scope lives until the routine returns, and asks for direct access only
// for a colour port that is on the screen.
template <auto kSlot, typename... Arguments>
void CallPortRoutine(Arguments... arguments) {
  DrawingPort& port = *CurrentPort();
  const DirectAccessScope access(port, IsColorPort(&port) && PortIsOnScreen(port));
  RoutineOfPort(port, kSlot)(arguments...);
}

// Point takes the vertical part first. From v 10, h 20, a move by dh 5 and dv -3 gives v 7, h 25.
// Going through PlacePenAt also resets the pen fraction, and no routine of the port is called, so
// nothing is drawn.
void MovePenBy(int16_t dh, int16_t dv) {
  const Point to = CurrentPort()->penLocation + Point{dv, dh};
  PlacePenAt(to.h, to.v);
}

// The pen is not moved here: that is left to the port's line routine, as DefaultLineToDrawing does
// when it ends.
void DrawLineToPoint(int16_t h, int16_t v) {
  OwnGlobals().penFraction = kHalfPixel;
  CallPortRoutine<&DrawingRoutineTable::line>(Point{v, h});
}

// The offset is resolved against the pen before the call, so the port's line routine sees only an
// absolute end point.
void DrawLineByOffset(int16_t dh, int16_t dv) {
  const Point to = CurrentPort()->penLocation + Point{dv, dh};
  DrawLineToPoint(to.h, to.v);
}

/// The calls of one kind of shape: the slot of its routine, and the arguments that follow the verb.
template <auto kSlot, typename... Shape>
struct ShapeCalls {
  // The verb is a template argument so that each instance has just the parameters of one public
  // call: Rects::Draw<kFrame> takes a rectangle and nothing else. The routine gets the verb as an
  // ordinary first argument.
  template <DrawingVerb kVerb>
  static void Draw(Shape... shape) {
    CallPortRoutine<kSlot>(kVerb, shape...);
  }

  // The routines have no pattern parameter, so the pattern goes into the port before the kFill
  // verb is sent. If it can't be set, the error is reported and nothing is drawn with the pattern
  // that was there before.
  static void Fill(Shape... shape, const Pattern* pattern) {
    if (!Failed(Report(SetPortPattern(PatternUse::kFill, *pattern)))) Draw<kFill>(shape...);
  }

  // Keeps the same order as Fill: the port must hold the pattern before the routine runs.
  static void FillWithPixels(Shape... shape, PixelPatternHandle pattern) {
    SetPortPixelPattern(PatternUse::kFill, pattern);
    Draw<kFill>(shape...);
  }
};

using Rects = ShapeCalls<&DrawingRoutineTable::rect, const Rect*>;
using Ovals = ShapeCalls<&DrawingRoutineTable::oval, const Rect*>;
using RoundRects = ShapeCalls<&DrawingRoutineTable::roundRect, const Rect*, int16_t, int16_t>;
using Arcs = ShapeCalls<&DrawingRoutineTable::arc, const Rect*, int16_t, int16_t>;
using Polygons = ShapeCalls<&DrawingRoutineTable::polygon, PolygonHandle>;
using Regions = ShapeCalls<&DrawingRoutineTable::region, RegionHandle>;

// Pairs each public call with the function that serves it. The Default rows lead straight to the
// standard routines and not through CallPortRoutine, so a routine that a host has put into a slot
// can call the standard one without being called again itself.
constexpr Row kRows[] = {
    ServeInPort<hvml::PlacePenAt, PlacePenAt>,
    ServeInPort<hvml::MovePenBy, MovePenBy>,
    ServeInPort<hvml::DrawLineToPoint, DrawLineToPoint>,
    ServeInPort<hvml::DrawLineByOffset, DrawLineByOffset>,
    ServeInPort<hvml::DefaultLineToDrawing, DefaultLineToDrawing>,

    ServeInPort<OutlineRectShape, Rects::Draw<kFrame>>,
    ServeInPort<PaintRectShape, Rects::Draw<kPaint>>,
    ServeInPort<EraseRectShape, Rects::Draw<kErase>>,
    ServeInPort<InvertRectShape, Rects::Draw<kInvert>>,
    ServeInPort<FillRectShape, Rects::Fill>,
    ServeInPort<FillRectShapeWithPixelPattern, Rects::FillWithPixels>,
    ServeInPort<hvml::DefaultRectDrawing, DefaultRectDrawing>,

    ServeInPort<OutlineOvalShape, Ovals::Draw<kFrame>>,
    ServeInPort<PaintOvalShape, Ovals::Draw<kPaint>>,
    ServeInPort<EraseOvalShape, Ovals::Draw<kErase>>,
    ServeInPort<InvertOvalShape, Ovals::Draw<kInvert>>,
    ServeInPort<FillOvalShape, Ovals::Fill>,
    ServeInPort<FillOvalShapeWithPixelPattern, Ovals::FillWithPixels>,
    ServeInPort<hvml::DefaultOvalDrawing, DefaultOvalDrawing>,

    ServeInPort<OutlineRoundRectShape, RoundRects::Draw<kFrame>>,
    ServeInPort<PaintRoundRectShape, RoundRects::Draw<kPaint>>,
    ServeInPort<EraseRoundRectShape, RoundRects::Draw<kErase>>,
    ServeInPort<InvertRoundRectShape, RoundRects::Draw<kInvert>>,
    ServeInPort<FillRoundRectShape, RoundRects::Fill>,
    ServeInPort<FillRoundRectShapeWithPixelPattern, RoundRects::FillWithPixels>,
    ServeInPort<hvml::DefaultRoundRectDrawing, DefaultRoundRectDrawing>,

    ServeInPort<OutlineArcShape, Arcs::Draw<kFrame>>,
    ServeInPort<PaintArcShape, Arcs::Draw<kPaint>>,
    ServeInPort<EraseArcShape, Arcs::Draw<kErase>>,
    ServeInPort<InvertArcShape, Arcs::Draw<kInvert>>,
    ServeInPort<FillArcShape, Arcs::Fill>,
    ServeInPort<FillArcShapeWithPixelPattern, Arcs::FillWithPixels>,
    ServeInPort<hvml::DefaultArcDrawing, DefaultArcDrawing>,

    ServeInPort<OutlinePolygonShape, Polygons::Draw<kFrame>>,
    ServeInPort<PaintPolygonShape, Polygons::Draw<kPaint>>,
    ServeInPort<ErasePolygonShape, Polygons::Draw<kErase>>,
    ServeInPort<InvertPolygonShape, Polygons::Draw<kInvert>>,
    ServeInPort<FillPolygonShape, Polygons::Fill>,
    ServeInPort<FillPolygonShapeWithPixelPattern, Polygons::FillWithPixels>,
    ServeInPort<hvml::DefaultPolygonDrawing, DefaultPolygonDrawing>,

    ServeInPort<OutlineRegionShape, Regions::Draw<kFrame>>,
    ServeInPort<PaintRegionShape, Regions::Draw<kPaint>>,
    ServeInPort<EraseRegionShape, Regions::Draw<kErase>>,
    ServeInPort<InvertRegionShape, Regions::Draw<kInvert>>,
    ServeInPort<FillRegionShape, Regions::Fill>,
    ServeInPort<FillRegionShapeWithPixelPattern, Regions::FillWithPixels>,
    ServeInPort<hvml::DefaultRegionDrawing, DefaultRegionDrawing>,
};

}  // namespace
}  // namespace hvml::imaging

namespace hvml {

// A constexpr variable at namespace scope has internal linkage unless it is declared extern, and
// other source files need to reach this one.
extern constexpr SelectorGroup kShapeSelectors = imaging::kRows;

}  // namespace hvml
