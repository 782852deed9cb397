// Lines and shapes, drawn in the current port through its drawing routines.
//
// Outline uses the pen's size, pattern and mode, Paint its pattern and mode, Erase the background pattern. The Fill
// calls first make their argument the port's fill pattern.
#pragma once

#include "hvml/ports.h"

namespace hvml {

/// Moves the current port's pen to a point in local coordinates, drawing nothing.
inline constexpr Call<30, 30, void(int16_t h, int16_t v)> PlacePenAt;
/// Moves the pen by an offset from where it stands, drawing nothing.
inline constexpr Call<30, 31, void(int16_t dh, int16_t dv)> MovePenBy;
/// Draws from the pen to a point, through the port's line routine. These two move the pen even while it is hidden.
inline constexpr Call<30, 32, void(int16_t h, int16_t v)> DrawLineToPoint;
/// The same to a point at an offset from the pen.
inline constexpr Call<30, 33, void(int16_t dh, int16_t dv)> DrawLineByOffset;

// Rectangles.

/// Draws the rectangle's outline inside it, the pen's size thick.
inline constexpr Call<30, 44, void(const Rect* rect)> OutlineRectShape;
/// Paints the rectangle with the pen's pattern and mode.
inline constexpr Call<30, 45, void(const Rect* rect)> PaintRectShape;
/// Paints the rectangle with the background pattern.
inline constexpr Call<30, 46, void(const Rect* rect)> EraseRectShape;
/// Inverts the pixels inside the rectangle.
inline constexpr Call<30, 47, void(const Rect* rect)> InvertRectShape;
/// Fills the rectangle with a pattern, which becomes the port's fill pattern.
inline constexpr Call<30, 48, void(const Rect* rect, const Pattern* pattern)> FillRectShape;
/// The same with a pixel pattern, which the port keeps without copying; null leaves the fill as it was.
inline constexpr Call<30, 149, void(const Rect* rect, PixelPatternHandle pattern)> FillRectShapeWithPixelPattern;

// Ovals, inscribed in a rectangle.

/// Draws the oval's outline inside its rectangle, the pen's size thick.
inline constexpr Call<30, 49, void(const Rect* rect)> OutlineOvalShape;
/// Paints the oval with the pen's pattern and mode.
inline constexpr Call<30, 50, void(const Rect* rect)> PaintOvalShape;
/// Paints the oval with the background pattern.
inline constexpr Call<30, 51, void(const Rect* rect)> EraseOvalShape;
/// Inverts the pixels inside the oval.
inline constexpr Call<30, 52, void(const Rect* rect)> InvertOvalShape;
/// Fills the oval with a pattern, which becomes the port's fill pattern.
inline constexpr Call<30, 53, void(const Rect* rect, const Pattern* pattern)> FillOvalShape;
/// The same with a pixel pattern, which the port keeps without copying.
inline constexpr Call<30, 150, void(const Rect* rect, PixelPatternHandle pattern)> FillOvalShapeWithPixelPattern;

// Rectangles whose corners are the quarters of an oval.

/// Draws the outline; the corner oval's size is cut down to the rectangle's, and 0 gives a plain rectangle.
inline constexpr Call<30, 54, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)> OutlineRoundRectShape;
/// Paints the rounded rectangle with the pen's pattern and mode.
inline constexpr Call<30, 55, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)> PaintRoundRectShape;
/// Paints the rounded rectangle with the background pattern.
inline constexpr Call<30, 56, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)> EraseRoundRectShape;
/// Inverts the pixels inside the rounded rectangle.
inline constexpr Call<30, 57, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)> InvertRoundRectShape;
/// Fills the rounded rectangle with a pattern, which becomes the port's fill pattern.
inline constexpr Call<30, 58, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pattern)>
    FillRoundRectShape;
/// The same with a pixel pattern, which the port keeps without copying.
inline constexpr Call<30, 151,
                      void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight, PixelPatternHandle pattern)>
    FillRoundRectShapeWithPixelPattern;

// Arcs and wedges of an oval, in degrees clockwise from straight up.

/// Draws the arc of the oval from `startAngle` through `arcAngle` degrees; an angle of 0 draws nothing.
inline constexpr Call<30, 59, void(const Rect* rect, int16_t startAngle, int16_t arcAngle)> OutlineArcShape;
/// Paints the wedge with the pen's pattern and mode.
inline constexpr Call<30, 60, void(const Rect* rect, int16_t startAngle, int16_t arcAngle)> PaintArcShape;
/// Paints the wedge with the background pattern.
inline constexpr Call<30, 61, void(const Rect* rect, int16_t startAngle, int16_t arcAngle)> EraseArcShape;
/// Inverts the pixels inside the wedge.
inline constexpr Call<30, 62, void(const Rect* rect, int16_t startAngle, int16_t arcAngle)> InvertArcShape;
/// Fills the wedge with a pattern, which becomes the port's fill pattern.
inline constexpr Call<30, 63, void(const Rect* rect, int16_t startAngle, int16_t arcAngle, const Pattern* pattern)>
    FillArcShape;
/// The same with a pixel pattern, which the port keeps without copying.
inline constexpr Call<30, 152, void(const Rect* rect, int16_t startAngle, int16_t arcAngle, PixelPatternHandle pattern)>
    FillArcShapeWithPixelPattern;

// Polygons.

/// Draws the polygon's edges with the pen, from point to point as stored; a null polygon sets kBadImagingArgument.
inline constexpr Call<30, 101, void(PolygonHandle polygon)> OutlinePolygonShape;
/// Paints the polygon's inside with the pen's pattern and mode.
inline constexpr Call<30, 102, void(PolygonHandle polygon)> PaintPolygonShape;
/// Paints the polygon's inside with the background pattern.
inline constexpr Call<30, 103, void(PolygonHandle polygon)> ErasePolygonShape;
/// Inverts the pixels inside the polygon.
inline constexpr Call<30, 104, void(PolygonHandle polygon)> InvertPolygonShape;
/// Fills the polygon with a pattern, which becomes the port's fill pattern.
inline constexpr Call<30, 105, void(PolygonHandle polygon, const Pattern* pattern)> FillPolygonShape;
/// The same with a pixel pattern, which the port keeps without copying.
inline constexpr Call<30, 154, void(PolygonHandle polygon, PixelPatternHandle pattern)>
    FillPolygonShapeWithPixelPattern;

// Regions.

/// Draws the region's inner rim, the pen's size wide; a null region sets kNullRegion.
inline constexpr Call<30, 82, void(RegionHandle region)> OutlineRegionShape;
/// Paints the region with the pen's pattern and mode.
inline constexpr Call<30, 83, void(RegionHandle region)> PaintRegionShape;
/// Paints the region with the background pattern.
inline constexpr Call<30, 84, void(RegionHandle region)> EraseRegionShape;
/// Inverts the pixels inside the region.
inline constexpr Call<30, 85, void(RegionHandle region)> InvertRegionShape;
/// Fills the region with a pattern, which becomes the port's fill pattern.
inline constexpr Call<30, 86, void(RegionHandle region, const Pattern* pattern)> FillRegionShape;
/// The same with a pixel pattern, which the port keeps without copying.
inline constexpr Call<30, 153, void(RegionHandle region, PixelPatternHandle pattern)> FillRegionShapeWithPixelPattern;

// The standard drawing routines. They record into the port's picture, region or polygon, and draw unless the pen is
// hidden.

/// Draws from the pen to `to` with the pen's size, and leaves the pen there.
inline constexpr Call<30, 135, void(Point to)> DefaultLineToDrawing;
/// Does the verb to a rectangle.
inline constexpr Call<30, 118, void(DrawingVerb verb, const Rect* rect)> DefaultRectDrawing;
/// Does the verb to the oval inscribed in a rectangle.
inline constexpr Call<30, 120, void(DrawingVerb verb, const Rect* rect)> DefaultOvalDrawing;
/// Does the verb to a rounded rectangle; corners of no size give a plain one.
inline constexpr Call<30, 119, void(DrawingVerb verb, const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)>
    DefaultRoundRectDrawing;
/// Does the verb to an arc or wedge; an angle of 0 is only recorded.
inline constexpr Call<30, 121, void(DrawingVerb verb, const Rect* rect, int16_t startAngle, int16_t arcAngle)>
    DefaultArcDrawing;
/// Does the verb to a polygon; a null one sets kBadImagingArgument.
inline constexpr Call<30, 122, void(DrawingVerb verb, PolygonHandle polygon)> DefaultPolygonDrawing;
/// Does the verb to a region; a null one sets kNullRegion.
inline constexpr Call<30, 123, void(DrawingVerb verb, RegionHandle region)> DefaultRegionDrawing;

}  // namespace hvml
