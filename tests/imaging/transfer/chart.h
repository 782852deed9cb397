/*
 * Gives the transfer tests small worlds of known pixels: a chart is painted from a list, takes
 * copies from another chart, and is read back as a list to compare. A new chart becomes the
 * current world, so port settings made afterwards apply to the one made last.
 */
#pragma once

#include "harness/worlds.h"
#include "hvml/bit_transfer.h"

namespace hvml {

using Values = std::vector<uint32_t>;

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kBlue = 0x0000FF;
inline constexpr RgbColor kRedRgb = {0xFFFF, 0, 0};
inline constexpr RgbColor kBlueRgb = {0, 0, 0xFFFF};

/// A world with given pixels, current from its making on.
struct Chart : TestWorld {
  /// Rows of `width` canonical pixels.
  Chart(PixelFormat format, int width, const Values& pixels)
      : TestWorld(format, width, static_cast<int>(pixels.size()) / width) {
    // The list runs row by row: with width 3, column 1 of row 2 is entry 7. Its length must be a
    // multiple of the width.
    Paint([&](int h, int v) { return pixels[v * width + h]; });
    MakeCurrent();
  }

  Values Pixels() const {
    Values pixels;
    for (int v = Bounds().top; v < Bounds().bottom; ++v) {
      for (int h = Bounds().left; h < Bounds().right; ++h) pixels.push_back(Pixel(h, v));
    }
    return pixels;
  }

  void CopyFrom(const Chart& source, int16_t mode = kModeCopy, RegionHandle region = nullptr) const {
    TransferPixelsBetweenMaps(source.Bits(), Bits(), &source.Bounds(), &Bounds(), mode, region);
  }
};

// The caller has to release the result. The default hole is empty and cuts nothing.
inline RegionHandle RegionOf(const Rect& rect, const Rect& hole = {}) {
  const RegionHandle region = AllocEmptyRegion();
  const RegionHandle cut = AllocEmptyRegion();
  SetRegionToRect(region, &rect);
  SetRegionToRect(cut, &hole);
  SubtractRegions(region, cut, region);
  ReleaseRegion(cut);
  return region;
}

}  // namespace hvml
