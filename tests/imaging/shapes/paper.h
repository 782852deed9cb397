#pragma once

#include "harness/worlds.h"
#include "hvml/color.h"
#include "hvml/shapes.h"

namespace hvml {

/// A white world that is the current port.
struct Paper : TestWorld {
  Paper(const Rect& bounds, PixelFormat format = PixelFormat::kBgra) : TestWorld(format, bounds) {
    MakeCurrent();
    Wipe();
  }
  Paper(int width, int height, PixelFormat format = PixelFormat::kBgra) : Paper(RectOfSize(width, height), format) {}

  void Wipe() const { Fill(RgbToColorIndex(&kWhiteRgb)); }

  /// What `draw` leaves on the wiped paper.
  template <typename Draw>
  std::string SketchOf(Draw draw) const {
    Wipe();
    draw();
    return Sketch();
  }

  /// How many pixels do not have the colour `rgbAt(h, v)`.
  template <typename RgbAt>
  int Mismatches(RgbAt rgbAt) const {
    int wrong = 0;
    for (int v = Bounds().top; v < Bounds().bottom; ++v) {
      for (int h = Bounds().left; h < Bounds().right; ++h) wrong += Rgb(h, v) != static_cast<uint32_t>(rgbAt(h, v));
    }
    return wrong;
  }
};

inline void DrawLine(Point from, Point to) {
  PlacePenAt(from.h, from.v);
  DrawLineToPoint(to.h, to.v);
}

inline PolygonHandle PolygonThrough(std::initializer_list<Point> points) {
  const PolygonHandle polygon = StartPolygonCapture();
  PlacePenAt(points.begin()->h, points.begin()->v);
  for (const Point point : std::span(points).subspan(1)) DrawLineToPoint(point.h, point.v);
  FinishPolygonCapture();
  return polygon;
}

/// A pattern of 8-bit indices into these colours, in which pixel (h, v) has colour (h + 2 v) modulo their number.
inline PixelPatternHandle MakeStripedPattern(int width, int height, const std::vector<RgbColor>& colors) {
  const PixelPatternHandle pattern = AllocPixelPatternRecord();
  PixelMapRecord& map = **(*pattern)->map;
  FreeColorTableHandle(map.colorTable);
  map = {.rowBytes = static_cast<uint16_t>(kPixelMapMark | width),
         .bounds = RectOfSize(width, height),
         .pixelSize = 8,
         .componentCount = 1,
         .componentSize = 8,
         .colorTable = MakeColorTable(colors),
         .extension = map.extension};
  ResizeHandle((*pattern)->data, width * height);
  for (int i = 0; i < width * height; ++i) (*pattern)->data.Data()[i] = (i % width + 2 * (i / width)) % colors.size();
  return pattern;
}

inline constexpr RgbColor kPureRed = {0xFFFF, 0, 0};
inline constexpr RgbColor kPureGreen = {0, 0xFFFF, 0};
inline constexpr RgbColor kPureBlue = {0, 0, 0xFFFF};

}  // namespace hvml
