// Offscreen worlds for tests, and their pixels reached without the library's help.
#pragma once

#include <string>

#include "harness/host.h"
#include "hvml/color.h"
#include "hvml/imaging.h"
#include "hvml/memory.h"
#include "hvml/offscreen.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml {

inline doctest::String toString(const RgbColor& color) {
  char text[24];
  std::snprintf(text, sizeof text, "%04X %04X %04X", color.red, color.green, color.blue);
  return text;
}

/// A world for the length of a scope. Pixels are canonical: an index, a 1-5-5-5 value or 0xAARRGGBB. They start as 0.
class TestWorld : Pinned {
 public:
  TestWorld(PixelFormat format, const Rect& bounds, ColorTableHandle colors = nullptr) {
    REQUIRE(MakeOffscreenWorld(&port, format, &bounds, colors, nullptr, 0) == Error::kNone);
  }
  TestWorld(PixelFormat format, int width, int height) : TestWorld(format, RectOfSize(width, height)) {}
  ~TestWorld() {
    if (GetCurrentPort(nullptr) == AsPort(port)) SetCurrentWorld(previous_, nullptr);
    DestroyOffscreenWorld(port);
  }

  /// If it is still current when it ends, the port that was current before comes back.
  void MakeCurrent() {
    if (GetCurrentPort(nullptr) != AsPort(port)) GetCurrentWorld(&previous_, nullptr);
    SetCurrentWorld(port, nullptr);
  }

  PixelMapRecord& Map() const { return **port->pixelMap; }
  const BitMapRecord* Bits() const { return PortBits(port); }
  const Rect& Bounds() const { return Map().bounds; }
  DeviceHandle Device() const { return (*port->extension)->worldDevice; }
  uint8_t* Row(int v) const { return Map().baseAddress + (v - Bounds().top) * Map().RowBytes(); }

  uint32_t Pixel(int h, int v) const {
    return WithFormat(kDrawableFormats, WithoutGray(Map().pixelFormat),
                      [&]<PixelFormat kFormat> { return Pixels<kFormat>::Load(Row(v), h - Bounds().left); });
  }

  void SetPixel(int h, int v, uint32_t pixel) const {
    WithFormat(kDrawableFormats, WithoutGray(Map().pixelFormat),
               [&]<PixelFormat kFormat> { Pixels<kFormat>::Store(Row(v), h - Bounds().left, pixel); });
  }

  /// 0xRRGGBB, whatever the format.
  uint32_t Rgb(int h, int v) const {
    if (Map().pixelSize <= 8) return ArgbOf((*Map().colorTable)->Entries()[Pixel(h, v)].rgb);
    return Map().pixelSize == 16 ? Rgb555ToArgb(Pixel(h, v)) : Pixel(h, v) & kRgbBits;
  }

  /// Sets every pixel to `pixelAt(h, v)`.
  template <typename PixelAt>
  void Paint(PixelAt pixelAt) const {
    for (int v = Bounds().top; v < Bounds().bottom; ++v) {
      for (int h = Bounds().left; h < Bounds().right; ++h) SetPixel(h, v, pixelAt(h, v));
    }
  }

  void Fill(uint32_t pixel) const {
    Paint([=](int, int) { return pixel; });
  }

  /// Sets every pixel to the world's own pixel value for the colour `colorAt(h, v)`.
  template <typename ColorAt>
  void PaintColors(ColorAt colorAt) const {
    ColorDrawingPort* current = nullptr;
    DeviceHandle device = nullptr;
    GetCurrentWorld(&current, &device);
    SetCurrentWorld(port, nullptr);
    Paint([&](int h, int v) {
      const RgbColor color = colorAt(h, v);
      return RgbToColorIndex(&color);
    });
    SetCurrentWorld(current, device);
  }

  /// A line of text for each row: '.' for white, '#' for black and '+' for any other colour.
  std::string Sketch() const {
    std::string text;
    for (int v = Bounds().top; v < Bounds().bottom; ++v, text += '\n') {
      for (int h = Bounds().left; h < Bounds().right; ++h) text += Rgb(h, v) == kRgbBits ? '.' : Rgb(h, v) ? '+' : '#';
    }
    return text;
  }

  OffscreenWorld port = nullptr;

 private:
  ColorDrawingPort* previous_ = nullptr;
};

/// A region for the length of a scope: the union of some rectangles.
class TestRegion : Pinned {
 public:
  TestRegion(std::initializer_list<Rect> rects = {}) : region_(AllocEmptyRegion()) {
    const RegionHandle part = AllocEmptyRegion();
    for (const Rect& rect : rects) {
      SetRegionToRect(part, &rect);
      UnionRegions(region_, part, region_);
    }
    ReleaseRegion(part);
  }
  ~TestRegion() { ReleaseRegion(region_); }

  operator RegionHandle() const { return region_; }
  RegionRecord* operator->() const { return *region_; }

 private:
  RegionHandle region_;
};

/// A table with these colours and a new seed, for the caller to free.
inline ColorTableHandle MakeColorTable(const std::vector<RgbColor>& colors) {
  const auto table = AllocateClearedHandle(ColorLookupTable::BytesFor(colors.size())).As<ColorLookupTable>();
  **table = {NextColorTableSeed(), 0, static_cast<int16_t>(colors.size() - 1)};
  for (uint16_t i = 0; i < colors.size(); ++i) (*table)->Entries()[i] = {i, colors[i]};
  return table;
}

}  // namespace hvml
