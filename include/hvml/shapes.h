// Lines and shapes, drawn in the current port through its drawing routines.
//
// Outline uses the pen's size, pattern and mode, Paint its pattern and mode, Erase the background pattern. The Fill
// calls first make their argument the port's fill pattern.
#pragma once

#include "hvml/ports.h"

namespace hvml {

inline constexpr Call<30, 30, void(int16_t h, int16_t v)> PlacePenAt;
inline constexpr Call<30, 31, void(int16_t dh, int16_t dv)> MovePenBy;
/// These two move the pen even while it is hidden.
inline constexpr Call<30, 32, void(int16_t h, int16_t v)> DrawLineToPoint;
inline constexpr Call<30, 33, void(int16_t dh, int16_t dv)> DrawLineByOffset;

// Rectangles.

inline constexpr Call<30, 44, void(const Rect* rect)> OutlineRectShape;
inline constexpr Call<30, 45, void(const Rect* rect)> PaintRectShape;
inline constexpr Call<30, 46, void(const Rect* rect)> EraseRectShape;
inline constexpr Call<30, 47, void(const Rect* rect)> InvertRectShape;
inline constexpr Call<30, 48, void(const Rect* rect, const Pattern* pattern)> FillRectShape;
inline constexpr Call<30, 149, void(const Rect* rect, PixelPatternHandle pattern)> FillRectShapeWithPixelPattern;

// Ovals, inscribed in a rectangle.

inline constexpr Call<30, 49, void(const Rect* rect)> OutlineOvalShape;
inline constexpr Call<30, 50, void(const Rect* rect)> PaintOvalShape;
inline constexpr Call<30, 51, void(const Rect* rect)> EraseOvalShape;
inline constexpr Call<30, 52, void(const Rect* rect)> InvertOvalShape;
inline constexpr Call<30, 53, void(const Rect* rect, const Pattern* pattern)> FillOvalShape;
inline constexpr Call<30, 150, void(const Rect* rect, PixelPatternHandle pattern)> FillOvalShapeWithPixelPattern;

// Rectangles whose corners are the quarters of an oval.

inline constexpr Call<30, 54, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)> OutlineRoundRectShape;
inline constexpr Call<30, 55, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)> PaintRoundRectShape;
inline constexpr Call<30, 56, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)> EraseRoundRectShape;
inline constexpr Call<30, 57, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)> InvertRoundRectShape;
inline constexpr Call<30, 58, void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pattern)>
    FillRoundRectShape;
inline constexpr Call<30, 151,
                      void(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight, PixelPatternHandle pattern)>
    FillRoundRectShapeWithPixelPattern;

// Arcs and wedges of an oval, in degrees clockwise from straight up.

inline constexpr Call<30, 59, void(const Rect* rect, int16_t startAngle, int16_t arcAngle)> OutlineArcShape;
inline constexpr Call<30, 60, void(const Rect* rect, int16_t startAngle, int16_t arcAngle)> PaintArcShape;
inline constexpr Call<30, 61, void(const Rect* rect, int16_t startAngle, int16_t arcAngle)> EraseArcShape;
inline constexpr Call<30, 62, void(const Rect* rect, int16_t startAngle, int16_t arcAngle)> InvertArcShape;
inline constexpr Call<30, 63, void(const Rect* rect, int16_t startAngle, int16_t arcAngle, const Pattern* pattern)>
    FillArcShape;
inline constexpr Call<30, 152, void(const Rect* rect, int16_t startAngle, int16_t arcAngle, PixelPatternHandle pattern)>
    FillArcShapeWithPixelPattern;

// Polygons.

inline constexpr Call<30, 101, void(PolygonHandle polygon)> OutlinePolygonShape;
inline constexpr Call<30, 102, void(PolygonHandle polygon)> PaintPolygonShape;
inline constexpr Call<30, 103, void(PolygonHandle polygon)> ErasePolygonShape;
inline constexpr Call<30, 104, void(PolygonHandle polygon)> InvertPolygonShape;
inline constexpr Call<30, 105, void(PolygonHandle polygon, const Pattern* pattern)> FillPolygonShape;
inline constexpr Call<30, 154, void(PolygonHandle polygon, PixelPatternHandle pattern)>
    FillPolygonShapeWithPixelPattern;

// Regions.

inline constexpr Call<30, 82, void(RegionHandle region)> OutlineRegionShape;
inline constexpr Call<30, 83, void(RegionHandle region)> PaintRegionShape;
inline constexpr Call<30, 84, void(RegionHandle region)> EraseRegionShape;
inline constexpr Call<30, 85, void(RegionHandle region)> InvertRegionShape;
inline constexpr Call<30, 86, void(RegionHandle region, const Pattern* pattern)> FillRegionShape;
inline constexpr Call<30, 153, void(RegionHandle region, PixelPatternHandle pattern)> FillRegionShapeWithPixelPattern;

// The standard drawing routines. They record into the port's picture, region or polygon, and draw unless the pen is
// hidden.

inline constexpr Call<30, 135, void(Point to)> DefaultLineToDrawing;
inline constexpr Call<30, 118, void(DrawingVerb verb, const Rect* rect)> DefaultRectDrawing;
inline constexpr Call<30, 120, void(DrawingVerb verb, const Rect* rect)> DefaultOvalDrawing;
inline constexpr Call<30, 119, void(DrawingVerb verb, const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)>
    DefaultRoundRectDrawing;
inline constexpr Call<30, 121, void(DrawingVerb verb, const Rect* rect, int16_t startAngle, int16_t arcAngle)>
    DefaultArcDrawing;
inline constexpr Call<30, 122, void(DrawingVerb verb, PolygonHandle polygon)> DefaultPolygonDrawing;
inline constexpr Call<30, 123, void(DrawingVerb verb, RegionHandle region)> DefaultRegionDrawing;

}  // namespace hvml
