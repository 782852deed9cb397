// How alike two images are.
#pragma once

#include <span>

#include "hvml/pixel_maps.h"

namespace hvml::compression {

/// Rows of pixels, from some column on.
struct PixelRows {
  PixelFormat format;
  const uint8_t* firstRow;
  int rowBytes;
  int firstColumn = 0;
};

/// From 0 to 1: a mean in which each row's share of matching pixels weighs as much as all the rows above it. The two
/// are of one depth; indexed pixels are compared by their `colors`, and 24-bit pixels never match.
Fixed SimilarityOf(const PixelRows& a, const PixelRows& b, int width, int height,
                   std::span<const ColorTableEntry> colors);

}  // namespace hvml::compression
