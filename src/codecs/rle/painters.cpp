#include "codecs/rle/painters.h"

#include "codecs/common/alpha_blend.h"
#include "codecs/rle/band_walk.h"

namespace hvml::codecs::rle {
namespace {

using enum PixelFormat;

// A brush has Convert, done once for each source pixel (and so once for a whole repeat), and Put, done for each pixel
// of the destination.

/// Calls `put(at)` for `at` from 0 on, `kStep` apart, and at `last`, `kBlock` calls at a time. The calls of the last
/// block that would pass `last` are made at `last` instead: runs are mostly short and of any length, and a loop whose
/// end cannot be foreseen costs more than a few pixels put twice. `put` must do the same when called twice at a place.
template <int kBlock, int kStep = 1>
[[gnu::always_inline]] inline void InBlocks(int last, auto put) {
  int at = 0;
  for (; at + (kBlock - 1) * kStep < last; at += kBlock * kStep) {
#pragma GCC unroll 8
    for (int i = 0; i < kBlock; ++i) put(at + i * kStep);
  }
#pragma GCC unroll 8
  for (int i = 0; i < kBlock; ++i) put(std::min(at + i * kStep, last));
}

template <PixelFormat kTo>
struct Storing {
  using To = Pixels<kTo>;

  /// A pixel stored twice is stored the same.
  static constexpr bool kStoresOver = true;

  static void Put(const Stroke& stroke, int column, uint32_t stored) { To::Put(stroke.row, column, stored); }

  /// Whole words at a time where the pixels fill them, the last word lapping over the one before.
  static void Fill(const Stroke& stroke, int column, int count, uint32_t stored) {
    if constexpr (To::kDepth == 16 || To::kDepth == 32) {
      constexpr int kPerWord = 64 / To::kDepth;
      uint64_t word = stored;
      for (int filled = 1; filled < kPerWord; filled *= 2) word |= word << filled * To::kDepth;
      uint8_t* at = stroke.row + column * To::kBytes;
      if (count >= kPerWord) {
        return InBlocks<4, kPerWord>(count - kPerWord,
                                     [&](int i) { StoreLittle<uint64_t>(at + i * To::kBytes, word); });
      }
    }
    for (int i = 0; i < count; ++i) Put(stroke, column + i, stored);
  }
};

template <PixelFormat kFrom, PixelFormat kTo>
struct Direct : Storing<kTo> {
  static constexpr uint32_t Converted(uint32_t pixel) {
    if constexpr (DepthOf(kFrom) == DepthOf(kTo)) {
      return Pixels<kTo>::Pack(pixel);
    } else if constexpr (kTo == kL565) {
      return RedOf(pixel) >> 3 << 11 | GreenOf(pixel) >> 2 << 5 | BlueOf(pixel) >> 3;
    } else {
      return Pixels<kTo>::Pack(Pixels<kTo>::Narrow(Pixels<kFrom>::Widen(pixel)));
    }
  }

  /// Widening 16 bits moves and copies bits and never mixes them, so each byte of a pixel brings its own bits.
  static constexpr bool kByBytes = DepthOf(kFrom) == 16 && DepthOf(kTo) == 32;
  struct ByteTables {
    uint32_t high[256];
    uint32_t low[256];
  };
  static constexpr ByteTables kByteTables = [] {
    ByteTables tables = {};
    for (uint32_t byte = 0; byte < 256; ++byte) {
      tables.high[byte] = kByBytes ? Converted(byte << 8) : 0;
      tables.low[byte] = kByBytes ? Converted(byte) : 0;
    }
    return tables;
  }();

  static uint32_t Convert(const Stroke&, uint32_t pixel) {
    if constexpr (kByBytes) return kByteTables.high[pixel >> 8 & 0xFF] | kByteTables.low[pixel & 0xFF];
    return Converted(pixel);
  }
};

template <PixelFormat kTo>
struct ThroughTable : Storing<kTo> {
  static uint32_t Convert(const Stroke& stroke, uint32_t index) {
    return Pixels<kTo>::Pack(DepthOf(kTo) == 16 ? stroke.entries[index] & 0xFFFF : stroke.entries[index]);
  }
};

/// Direct colour to indices. A colour's cell holds four of them, the nearest in its low byte.
template <PixelFormat kFrom, bool kDithers>
struct ThroughCells {
  static uint32_t Convert(const Stroke& stroke, uint32_t pixel) {
    return stroke.entries[(kFrom == kB555 ? pixel & kRgb555Bits : ArgbTo555(pixel)) >> 1];
  }

  static void Put(const Stroke& stroke, int column, uint32_t cell) {
    constexpr int kRowShifts[] = {0, 3, 1, 2};
    uint8_t* pixel = stroke.row + column;
    const auto address = reinterpret_cast<uintptr_t>(pixel);
    const unsigned byte = !kDithers        ? 0
                          : kFrom == kB555 ? (address + kRowShifts[stroke.ditherRow & 3]) & 3
                                           : 2 * (stroke.ditherRow & 1) + (address & 1);
    *pixel = static_cast<uint8_t>(cell >> 8 * byte);
  }
};

template <int kMode, PixelFormat kTo>
struct Blending {
  static uint32_t Convert(const Stroke&, uint32_t pixel) { return pixel; }

  static void Put(const Stroke& stroke, int column, uint32_t pixel) {
    if (AlphaOf(pixel) == 0) return;
    if constexpr (DepthOf(kTo) == 32) {
      Pixels<kTo>::Store(stroke.row, column, Blend<kMode>(pixel, Pixels<kTo>::Load(stroke.row, column)));
    } else {
      // Blended at the destination's own precision.
      constexpr int kGreenBits = kTo == kL565 ? 6 : 5;
      const uint32_t behind =
          kTo == kL565 ? Pixels<kTo>::Fetch(stroke.row, column) : Pixels<kTo>::Load(stroke.row, column);
      const auto field = [&](uint32_t channel, int bits, int shift) {
        const uint32_t old = behind >> shift & ((1 << bits) - 1);
        return BlendedChannel<kMode>(channel >> (8 - bits), AlphaOf(pixel), old) / kOpaque << shift;
      };
      const uint32_t blended =
          field(RedOf(pixel), 5, 5 + kGreenBits) | field(GreenOf(pixel), kGreenBits, 5) | field(BlueOf(pixel), 5, 0);
      Pixels<kTo>::Put(stroke.row, column, kTo == kL565 ? blended : Pixels<kTo>::Pack(blended));
    }
  }
};

template <PixelFormat kFrom, typename Brush, int kScale = 1>
[[gnu::always_inline]] inline void Paint(const Stroke& given) {
  const Stroke stroke = given;  // A copy, which the compiler knows that writing pixels does not change.
  constexpr int kPixelsPerUnit = kFrom == kIndexed1 ? 16 : IsIndexed(kFrom) ? 32 / DepthOf(kFrom) : 1;
  const auto convert = [&](int index) { return Brush::Convert(stroke, Pixels<kFrom>::Load(stroke.units, index)); };

  if (!stroke.repeats) {
    const auto put = [&](int i) { Brush::Put(stroke, stroke.column + i, convert((stroke.skipped + i) / kScale)); };
    if constexpr (requires { Brush::kStoresOver; }) return InBlocks<4>(stroke.count - 1, put);
    for (int i = 0; i < stroke.count; ++i) put(i);
    return;
  }
  if constexpr (kPixelsPerUnit == 1 && requires { Brush::Fill(stroke, 0, 0, 0); }) {
    return Brush::Fill(stroke, stroke.column, stroke.count, convert(0));
  }
  uint32_t unit[kPixelsPerUnit];
  for (int i = 0; i < kPixelsPerUnit; ++i) unit[i] = convert(i);
  for (int i = 0; i < stroke.count; ++i) {
    Brush::Put(stroke, stroke.column + i, unit[static_cast<unsigned>(stroke.skipped + i) % kPixelsPerUnit]);
  }
}

/// Indices at their own depth: whole bytes where the stroke begins on one, and pixel by pixel for what is left.
template <PixelFormat kFormat>
[[gnu::always_inline]] inline void CopyIndices(const Stroke& stroke) {
  constexpr int kPerByte = 8 / DepthOf(kFormat);
  constexpr unsigned kUnitBytes = kFormat == kIndexed1 ? 2 : 4;
  const bool isAligned = stroke.column % kPerByte == 0 && stroke.skipped % kPerByte == 0;
  const int bytes = isAligned ? stroke.count / kPerByte : 0;
  uint8_t* to = stroke.row + stroke.column / kPerByte;
  const int from = stroke.skipped / kPerByte;
  if (stroke.repeats) {
    for (int i = 0; i < bytes; ++i) to[i] = stroke.units[(from + i) % kUnitBytes];
  } else {
    std::memcpy(to, stroke.units + from, bytes);
  }

  Stroke rest = stroke;
  rest.column += bytes * kPerByte;
  rest.skipped += bytes * kPerByte;
  rest.count -= bytes * kPerByte;
  if (rest.count > 0) Paint<kFormat, Direct<kFormat, kFormat>>(rest);
}

template <PixelFormat kFrom, typename Brush>
Painter Scaled(const PainterChoice& choice) {
  return choice.doubles ? PaintBand<Paint<kFrom, Brush, 2>> : PaintBand<Paint<kFrom, Brush, 1>>;
}

template <PixelFormat kFrom>
Painter DirectPainter(auto formats, const PainterChoice& choice) {
  return WithFormat(formats, choice.destination,
                    [&]<PixelFormat kTo> { return Scaled<kFrom, Direct<kFrom, kTo>>(choice); });
}

template <PixelFormat kFrom>
Painter ColorPainter(const PainterChoice& choice) {
  if (choice.destination != kIndexed8) return DirectPainter<kFrom>(k16BitFormats + k32BitFormats, choice);
  const bool dithers = choice.mode & kModeDitherFlag;
  return dithers ? Scaled<kFrom, ThroughCells<kFrom, true>>(choice) : Scaled<kFrom, ThroughCells<kFrom, false>>(choice);
}

template <int kMode>
Painter AlphaPainter(auto formats, const PainterChoice& choice) {
  return WithFormat(formats, choice.destination,
                    []<PixelFormat kTo>() -> Painter { return PaintBand<Paint<kArgb, Blending<kMode, kTo>>>; });
}

Painter IndexPainter(const PainterChoice& choice) {
  if (choice.sourceDepth == 8 && (choice.remaps || choice.destination != kIndexed8)) {
    return WithFormat(FormatSet<kIndexed8>() + k16BitFormats + k32BitFormats, choice.destination,
                      []<PixelFormat kTo>() -> Painter { return PaintBand<Paint<kIndexed8, ThroughTable<kTo>>>; });
  }
  if (choice.destination != FormatOfDepth(choice.sourceDepth)) return nullptr;
  return WithFormat(kIndexedFormats, choice.destination,
                    []<PixelFormat kFormat>() -> Painter { return PaintBand<CopyIndices<kFormat>>; });
}

}  // namespace

Painter ChoosePainter(const PainterChoice& choice) {
  if (choice.sourceDepth <= 8) return choice.doubles ? nullptr : IndexPainter(choice);
  if (choice.sourceDepth == 16) return ColorPainter<kB555>(choice);
  if (choice.sourceDepth == 24) return ColorPainter<kRgb>(choice);

  switch (choice.doubles ? kModeCopy : WithoutDither(choice.mode)) {
    case kModeAlphaStraight: return AlphaPainter<kModeAlphaStraight>(k16BitFormats + k32BitFormats, choice);
    case kModeAlphaWhite: return AlphaPainter<kModeAlphaWhite>(k32BitFormats, choice);
    case kModeAlphaBlack: return AlphaPainter<kModeAlphaBlack>(k32BitFormats, choice);
    default: return DirectPainter<kArgb>(k32BitFormats, choice);
  }
}

}  // namespace hvml::codecs::rle
