/*
 * Scores how alike two blocks of pixels are by comparing them one at a time. SimilarityOf chooses
 * a loader per format once, ColorOf brings each loaded pixel to 16-bit components, and each row's
 * share of matches is folded into a running mean.
 */
#include "compression/queries/similarity.h"

#include "imaging/color/standard_tables.h"
#include "support/fixed_point.h"
#include "support/pixel_format.h"

namespace hvml::compression {
namespace {

/// Components of 16 bits match when they are closer than this: less than one step of a five-bit component.
constexpr int kTolerance = 0x800;

using PixelLoader = uint32_t (*)(const uint8_t* row, int x);

PixelLoader LoaderFor(PixelFormat format) {
  return WithFormat(kDrawableFormats, format,
                    []<PixelFormat kFormat>() -> PixelLoader { return Pixels<kFormat>::Load; });
}

// An index beyond the table gives black. In a 16-bit pixel of 0x7C00, red is the pixel shifted
// right by 10, 0x1F, then left by 11, 0xF800; the cast to 16 bits drops what remains of higher
// components.
RgbColor ColorOf(uint32_t pixel, int depth, std::span<const ColorTableEntry> colors) {
  if (depth <= 8) return pixel < colors.size() ? colors[pixel].rgb : RgbColor{};
  const int bits = depth == 16 ? 5 : 8;
  const auto component = [&](int place) { return static_cast<uint16_t>(pixel >> place * bits << (16 - bits)); };
  return {component(2), component(1), component(0)};
}

}  // namespace

Fixed SimilarityOf(const PixelRows& a, const PixelRows& b, int width, int height,
                   std::span<const ColorTableEntry> colors) {
  const int depth = DepthOf(a.format);
  const PixelLoader loadA = LoaderFor(a.format);
  const PixelLoader loadB = LoaderFor(b.format);
  // A width of 0 has to stop here, since each row's matches are divided by it.
  if (!loadA || !loadB || depth == 24 || width <= 0) return 0;

  Fixed similarity = 0;
  for (int y = 0; y < height; ++y) {
    int matches = 0;
    for (int x = 0; x < width; ++x) {
      const RgbColor first = ColorOf(loadA(a.firstRow + y * a.rowBytes, a.firstColumn + x), depth, colors);
      const RgbColor second = ColorOf(loadB(b.firstRow + y * b.rowBytes, b.firstColumn + x), depth, colors);
      matches += imaging::ColorDistanceMax(first, second) < kTolerance;
    }
    // The mean starts from 0, so rows with shares of 1, 0 and 1 take it to 0.5, 0.25 and 0.625.
    similarity = (similarity + math::DivideFixed(matches, width)) / 2;
  }
  return similarity;
}

}  // namespace hvml::compression
