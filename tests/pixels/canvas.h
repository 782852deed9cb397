// Images and a device for tests of the pixel engine. Pixels are decoded here by hand, without the engine's help.
#pragma once

#include <functional>
#include <random>

#include "harness/test.h"
#include "pixels/mask_rows.h"
#include "pixels/transfer.h"
#include "support/geometry.h"

namespace hvml::pixels {

using enum PixelFormat;

inline constexpr PixelFormat kAllFormats[] = {kIndexed1, kIndexed2, kIndexed4, kIndexed8, kB555, kL555, kL565,
                                              kRgb,      kBgr,      kArgb,     kBgra,     kAbgr, kRgba};

// Multiplying by 0x101 repeats the byte, so 0x55 becomes 0x5555 and 0xFF becomes 0xFFFF. The high
// byte is then the original, which `pixelOf` in DeviceOfDepth takes back.
inline RgbColor ColorOf(uint32_t rgb) {
  const auto wide = [&](int shift) { return static_cast<uint16_t>((rgb >> shift & 0xFF) * 0x101); };
  return {wide(16), wide(8), wide(0)};
}

/// White first and black last. Every colour has a cell of its own in an inverse table of four bits.
inline uint32_t PaletteRgb(int depth, uint32_t index) {
  // Depth 1 uses only the two ends: index 0 gives white, and index 1, times 3, gives black.
  constexpr uint32_t kFour[] = {0xFFFFFF, 0xFF0000, 0x0000FF, 0x000000};
  if (depth <= 2) return kFour[depth == 1 ? index * 3 : index];
  // Inverting turns index 0 into all ones, hence white, and the last index into zeros, hence
  // black. At depth 4, index 5 leaves the bits 1010: red full, green one step of 0x55, blue none,
  // which is 0xFF5500.
  const uint32_t bits = ~index;
  if (depth == 4) return (bits >> 3 & 1) * 0xFF0000 | (bits >> 1 & 3) * 0x5500 | (bits & 1) * 0xFF;
  // The upper four bits of these levels all differ, as do those of the blue steps of 0x55. A level
  // that shared them with another would put two colours into one cell.
  constexpr uint32_t kEightLevels[] = {0x00, 0x22, 0x44, 0x66, 0x99, 0xBB, 0xDD, 0xFF};
  return kEightLevels[bits >> 5 & 7] << 16 | kEightLevels[bits >> 2 & 7] << 8 | (bits & 3) * 0x55;
}

// The top three bits of each component are repeated below it, so 31 becomes 255 and 16 becomes
// 132. NarrowTo555 cuts them off again, so a 15-bit pixel survives the round trip.
inline uint32_t Widen555(uint32_t pixel) {
  const auto wide = [&](int shift) { return (pixel >> shift & 31) << 3 | (pixel >> shift & 31) >> 2; };
  return wide(10) << 16 | wide(5) << 8 | wide(0);
}

inline uint32_t NarrowTo555(uint32_t rgb) { return (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31); }

/// The index of the colour nearest to the cell that `rgb` lies in.
inline uint32_t NearestIndex(int depth, uint32_t rgb) {
  const auto distance = [&](uint32_t index) {
    int sum = 0;
    for (const int shift : {0, 8, 16}) {
      sum += std::abs(static_cast<int>(rgb >> (shift + 4) & 15) -
                      static_cast<int>(PaletteRgb(depth, index) >> (shift + 4) & 15));
    }
    return sum;
  };
  uint32_t best = 0;
  // The comparison is strict, so the lower index wins a tie: at depth 2, 0xFFFF00 is 15 away from
  // both white and red and gets index 0.
  for (uint32_t index = 1; index < 1u << depth; ++index) best = distance(index) < distance(best) ? index : best;
  return best;
}

/// NearestIndex for every cell.
inline const Bytes& InverseCells(int depth) {
  static Bytes tables[9];
  Bytes& cells = tables[depth];
  // Cell 0xRGB stands for the colour 0xR0G0B0. The first call for a depth fills its table and
  // later calls find it full, so it no longer grows and the pointer that DeviceOfDepth keeps stays
  // valid.
  for (size_t cell = cells.size(); cell < 4096; ++cell) {
    cells.push_back(NearestIndex(depth, (cell & 0xF00) << 12 | (cell & 0xF0) << 8 | (cell & 0xF) << 4));
  }
  return cells;
}

/// The pixel that a device of this depth gives a colour.
inline uint32_t PixelFor(int depth, uint32_t rgb) {
  // The weights add up to 16, so the limit of 2048 is a brightness of 128. Grey 0x7F gives 2032
  // and becomes 1, black; grey 0x80 gives 2048 and becomes 0, white.
  if (depth == 1) return 5 * (rgb >> 16 & 255) + 9 * (rgb >> 8 & 255) + 2 * (rgb & 255) < 2048;
  if (depth <= 8) return InverseCells(depth)[(rgb >> 12 & 0xF00) | (rgb >> 8 & 0xF0) | (rgb >> 4 & 0xF)];
  return depth == 16 ? NarrowTo555(rgb) : rgb;
}

inline uint32_t RgbFor(int depth, uint32_t pixel) {
  return depth <= 8 ? PaletteRgb(depth, pixel) : depth == 16 ? Widen555(pixel) : pixel;
}

template <int kDepth>
const DeviceColors& DeviceOfDepth() {
  // Static and declared ahead of the device, whose initializer fills it once. Each depth has its
  // own instantiation and so its own entries; at 16 and 32 bits they stay empty.
  static std::vector<ColorTableEntry> entries;
  static const DeviceColors device = [] {
    DeviceColors made = {
        .pixelOf = [](RgbColor c) { return PixelFor(kDepth, (c.red >> 8) << 16 | (c.green & 0xFF00) | c.blue >> 8); }};
    if constexpr (kDepth <= 8) {
      for (int index = 0; index < 1 << kDepth; ++index) entries.push_back({0, ColorOf(PaletteRgb(kDepth, index))});
      made.entries = entries;
      made.inverse = {4, InverseCells(kDepth).data()};
    }
    return made;
  }();
  return device;
}

inline const DeviceColors& DeviceFor(int depth) {
  switch (depth) {
    case 1: return DeviceOfDepth<1>();
    case 2: return DeviceOfDepth<2>();
    case 4: return DeviceOfDepth<4>();
    case 8: return DeviceOfDepth<8>();
    case 16: return DeviceOfDepth<16>();
    default: return DeviceOfDepth<32>();
  }
}

/// An image of noise whose rows have no padding, so that the sanitizer sees any access past its ends.
struct Canvas {
  Canvas(PixelFormat format, const Rect& bounds, unsigned seed = 1)
      : format(format),
        bounds(bounds),
        rowBytes((bounds.Width() * DepthOf(format) + 7) / 8),
        bytes(rowBytes * bounds.Height()) {
    // The same seed and size give the same noise in each run. Give source and destination
    // different seeds, or a pixel that was never drawn may look right.
    std::minstd_rand random(seed);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() >> 8);
  }

  /// One row, or several of equal length.
  Canvas(PixelFormat format, int width, const std::vector<uint32_t>& pixels)
      : Canvas(format, RectOfSize(width, static_cast<int>(pixels.size()) / width)) {
    // The number of pixels must be a multiple of the width: a seventh pixel at width 3 would fall
    // into a third row, which the bounds do not have.
    for (int i = 0; i < std::ssize(pixels); ++i) WriteDestPixelValue(Bits(), PointAt(i % width, i / width), pixels[i]);
  }

  // 24-bit pixels count as 32 because At gives both as 0xAARRGGBB, with zero on top for 24 bits.
  int Depth() const { return DepthOf(format) == 24 ? 32 : DepthOf(format); }

  // The description points into `bytes`, so the canvas must outlive any job made from it.
  BlitBitsDescription Bits() {
    BlitBitsDescription bits = DescribePixels(bytes.data(), rowBytes, bounds, format);
    if (Depth() <= 8) bits.colorTable = {Depth(), kDeviceColorTable, DeviceFor(Depth()).entries};
    return bits;
  }

  uint32_t At(int x, int y) const {
    const int bit = (x - bounds.left) * DepthOf(format);
    const uint8_t* p = &bytes[(y - bounds.top) * rowBytes + bit / 8];
    const auto join = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; };
    switch (format) {
      case kB555: return p[0] << 8 | p[1];
      case kL555: return p[1] << 8 | p[0];
      // Shifting down by 6 and up by 5 drops the lowest green bit and closes the gap, so that
      // 0xFFFF reads as 0x7FFF.
      case kL565: return (p[1] << 8 | p[0]) >> 6 << 5 | (p[0] & 31);
      case kRgb: return join(0, p[0], p[1], p[2]);
      case kBgr: return join(0, p[2], p[1], p[0]);
      case kArgb: return join(p[0], p[1], p[2], p[3]);
      case kBgra: return join(p[3], p[2], p[1], p[0]);
      case kAbgr: return join(p[0], p[3], p[2], p[1]);
      case kRgba: return join(p[3], p[0], p[1], p[2]);
      // The leftmost pixel lies in the highest bits: at depth 2, x offset 1 is bit 2 and is
      // shifted down by 4.
      default: return p[0] >> (8 - Depth() - bit % 8) & ((1 << Depth()) - 1);
    }
  }

  /// The bits of a canonical pixel that this format keeps.
  uint32_t KeptBits() const { return format == kL565 ? 0x7FFF : DepthOf(format) == 24 ? 0xFFFFFF : ~0u; }

  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> pixels;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
      for (int x = bounds.left; x < bounds.right; ++x) pixels.push_back(At(x, y));
    }
    return pixels;
  }

  /// How many pixels are not `expected(x, y)` in the bits of `compared`.
  int Mismatches(const std::function<uint32_t(int, int)>& expected, uint32_t compared = ~0u) const {
    // KeptBits cuts both sides, so `expected` may return bits that the format has no room for,
    // such as a top byte for a 24-bit canvas.
    int wrong = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
      for (int x = bounds.left; x < bounds.right; ++x)
        wrong += ((At(x, y) ^ expected(x, y)) & KeptBits() & compared) != 0;
    }
    return wrong;
  }

  // The constructor initializes in this order, and `bytes` is sized from `rowBytes`, which must
  // therefore stay ahead of it.
  PixelFormat format;
  Rect bounds;
  int rowBytes;
  Bytes bytes;
};

/// A transfer in black on white, as the imaging layer would prepare it.
inline BlitJob JobFor(Canvas& source, const Rect& from, Canvas& destination, const Rect& to, int mode = kModeCopy) {
  const int depth = destination.Depth();
  return {
      .destination = destination.Bits(),
      .device = DeviceFor(depth),
      .mode = mode,
      .forePixel = PixelFor(depth, 0),
      .backPixel = PixelFor(depth, 0xFFFFFF),
      .source = source.Bits(),
      .requestedSourceRect = from,
      .requestedDestinationRect = to,
  };
}

inline BlitJob JobFor(Canvas& source, Canvas& destination, int mode = kModeCopy) {
  return JobFor(source, source.bounds, destination, destination.bounds, mode);
}

// The job is taken by value, so a caller can change its own and run it again. When either clipping
// step returns false, nothing is drawn and nothing is checked.
inline void Run(BlitJob job, std::initializer_list<imaging::RegionView> regions = {}) {
  if (ClipTransferToMaps(job) && ClipToRegions(job, regions)) CHECK(DrawTransfer(job) == Error::kNone);
}

/// A rectangle with a rectangular hole.
struct Ring {
  // Each line names the x positions between which inside and outside swap from that y downwards.
  // The hole's top line cuts it out and its bottom line closes it again, so the hole must begin
  // below the outer top and end above the outer bottom for the lines to ascend.
  Ring(const Rect& outer, const Rect& hole) : outer(outer), hole(hole) {
    const auto line = [&](int16_t y, const Rect& r) {
      lines.insert(lines.end(), {y, r.left, r.right, kRegionEndMark});
    };
    line(outer.top, outer);
    line(hole.top, hole);
    line(hole.bottom, hole);
    line(outer.bottom, outer);
    lines.push_back(kRegionEndMark);
  }

  imaging::RegionView View() const { return {outer, lines}; }
  // Answers from the two rectangles and not from `lines`, so that it can be held against what the
  // engine makes of them.
  bool Has(int x, int y) const { return Contains(outer, PointAt(x, y)) && !Contains(hole, PointAt(x, y)); }

  Rect outer;
  Rect hole;
  std::vector<int16_t> lines;
};

}  // namespace hvml::pixels
