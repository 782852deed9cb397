#include "codecs/yuv/converters.h"

#include "codecs/yuv/rows.h"
#include "support/fixed_point.h"

namespace hvml::codecs::yuv {
namespace {

using enum PixelFormat;

// Sums, columns and offsets are pointer-sized, so that the inner loops index the tables without widening each one.

struct Chroma {
  ptrdiff_t u;
  ptrdiff_t v;
};

Chroma ChromaAt(const uint8_t* row, ptrdiff_t x) {
  const uint8_t* pair = row + (x >> 1) * 4;
  return {static_cast<int8_t>(pair[1]), static_cast<int8_t>(pair[3])};
}

// A sampler gives the sums of the two samples of a destination column.

/// At actual size both samples are the same.
struct DirectSampler {
  ptrdiff_t LumaSum(ptrdiff_t column) const { return 2 * row[2 * (first + column)]; }

  Chroma ChromaSum(ptrdiff_t column) const {
    const Chroma chroma = ChromaAt(row, first + column);
    return {2 * chroma.u, 2 * chroma.v};
  }

  /// Whether this column and the next lie in one pair of the source.
  bool SharesChroma(ptrdiff_t column) const { return (first + column) % 2 == 0; }

  const uint8_t* row;
  ptrdiff_t first;
};

struct ScalingSampler {
  ptrdiff_t LumaSum(ptrdiff_t column) const {
    return rows[0][2 * PixelOf(column, 0)] + rows[1][2 * PixelOf(column, halfStep)];
  }

  Chroma ChromaSum(ptrdiff_t column) const {
    const Chroma a = ChromaAt(rows[0], PixelOf(column, 0)), b = ChromaAt(rows[1], PixelOf(column, halfStep));
    return {a.u + b.u, a.v + b.v};
  }

  /// Scaled, the two columns stand for one stretch of the source, whose chroma they share. At actual size, only if they
  /// lie in one pair.
  bool SharesChroma(ptrdiff_t column) const {
    if (across.step != kFixedOne && across.step != -kFixedOne) return true;
    return PixelOf(column, 0) >> 1 == PixelOf(column + 1, 0) >> 1;
  }

  ptrdiff_t PixelOf(ptrdiff_t column, Fixed offset) const {
    return static_cast<ptrdiff_t>(std::clamp<int64_t>((across.At(column) + offset) >> 16, 0, lastPixel));
  }

  const uint8_t* rows[2];
  Axis across;
  Fixed halfStep;
  int lastPixel;
};

/// How the pixels of one format are made. The dither is for even rows and for odd ones.
template <PixelFormat kFormat>
struct Shader {
  static constexpr int kBytes = DepthOf(kFormat) / 8;
  static constexpr int kShortestDitheredRow = kBytes == 4 ? 5 : kBytes == 2 ? 11 : 23;

  static constexpr int Dither(bool isOddRow, int place) {
    constexpr int k16Bit[2][4] = {{-1, 3, -2, 5}, {2, -5, 1, -3}};
    if (kBytes == 2) return k16Bit[isOddRow][place % 4];
    if (kFormat == kIndexed8) return place % 2 ? -12 : 12;
    return (place % 2 - isOddRow) * (kFormat == kGray8 ? 50 : 1);
  }

  auto Prepare(Chroma sums) const {
    if constexpr (kBytes == 1) {
      return sums;
    } else {
      return OffsetsOf(chroma, sums.u, sums.v);
    }
  }

  void Put(ptrdiff_t column, ptrdiff_t luma, const auto& chroma) const {
    if constexpr (kFormat == kGray8) {
      pixels[column] = (*ramp)[luma];
    } else if constexpr (kFormat == kIndexed8) {
      pixels[column] = indexTable[IndexTablePlace(lumaCells[luma], chroma.u, chroma.v, (firstPhase + column) % 4)];
    } else {
      Pixels<kFormat>::StoreWide(
          pixels + column * kBytes, 0,
          Argb(0, (*ramp)[luma + chroma.red], (*ramp)[luma + chroma.green], (*ramp)[luma + chroma.blue]));
    }
  }

  uint8_t* pixels;
  const Ramp* ramp;  ///< Not for kIndexed8.
  const uint8_t* indexTable;
  const LumaCells& lumaCells;
  const ChromaTable& chroma;
  int firstPhase;
};

/// Aligned groups of eight bytes are dithered, and take one chroma for two pixels where the two share one. The pixels
/// at either end are not dithered.
template <bool kIsOddRow, PixelFormat kFormat>
void ConvertRow(const auto sampler, const Shader<kFormat> shader, ptrdiff_t columns) {
  using Shade = Shader<kFormat>;
  constexpr int kGroup = 8 / Shade::kBytes;
  const auto convertAlone = [&](ptrdiff_t column) {
    shader.Put(column, sampler.LumaSum(column), shader.Prepare(sampler.ChromaSum(column)));
  };
  // Where the groups begin at the right pixel of a pair, as they do on every other row of an odd width at 32 bits, the
  // two pixels of each step lie in two pairs.
  const auto convertGroups = [&]<bool kSharesChroma>(ptrdiff_t column) {
    for (; column + kGroup <= columns; column += kGroup) {
#pragma GCC unroll 4
      for (int pair = 0; pair < kGroup; pair += 2) {
        const auto chroma = shader.Prepare(sampler.ChromaSum(column + pair));
        const auto second = [&] {
          if constexpr (kSharesChroma) {
            return chroma;
          } else {
            return shader.Prepare(sampler.ChromaSum(column + pair + 1));
          }
        };
        shader.Put(column + pair, sampler.LumaSum(column + pair) + Shade::Dither(kIsOddRow, pair), chroma);
        shader.Put(column + pair + 1, sampler.LumaSum(column + pair + 1) + Shade::Dither(kIsOddRow, pair + 1),
                   second());
      }
    }
    return column;
  };

  ptrdiff_t column = 0;
  if (columns >= Shade::kShortestDitheredRow) {
    const int leading = -reinterpret_cast<uintptr_t>(shader.pixels) % 8 / Shade::kBytes;
    while (column < leading) convertAlone(column++);
    column = sampler.SharesChroma(column) ? convertGroups.template operator()<true>(column)
                                          : convertGroups.template operator()<false>(column);
  }
  while (column < columns) convertAlone(column++);
}

template <PixelFormat kFormat>
void ConvertArea(const Conversion& job, const Canvas& canvas, const Rect& area) {
  constexpr int kFirstPhases[] = {0, 3, 1, 2};
  const Axis across = {job.across.At(area.left), job.across.step};
  const int64_t firstPixel = across.start >> 16;
  const bool isDirect = across.step == kFixedOne && across.start % kFixedOne == 0 && firstPixel >= 0 &&
                        firstPixel + area.Width() <= job.width;
  const auto rowAt = [&](int64_t row) {
    return job.frame + std::clamp<int64_t>(row, 0, job.rows - 1) * RowBytesOf(job.width);
  };

  for (int y = area.top; y < area.bottom; ++y) {
    const int64_t row = job.down.At(y) >> 16;
    const int64_t secondRow = std::clamp((job.down.At(y) + job.down.HalfStep()) >> 16, row - 1, row + 1);
    const int number = y - area.top;
    const Shader<kFormat> shader = {canvas.Row(y) + (canvas.firstColumn + area.left) * Shader<kFormat>::kBytes,
                                    job.ramp,
                                    job.indexTable,
                                    *job.lumaCells,
                                    *job.chroma,
                                    kFirstPhases[number % 4]};
    const auto convert = [&](const auto& sampler) {
      number % 2 ? ConvertRow<true>(sampler, shader, area.Width()) : ConvertRow<false>(sampler, shader, area.Width());
    };
    if (isDirect && secondRow == row) {
      convert(DirectSampler{rowAt(row), static_cast<int>(firstPixel)});
    } else {
      convert(ScalingSampler{{rowAt(row), rowAt(secondRow)}, across, across.HalfStep(), job.width - 1});
    }
  }
}

}  // namespace

Axis Axis::For(Fixed scale, int size, int first, int end, Fixed margin) {
  constexpr Fixed kIntoFirstPixel = 0x7000;
  const int64_t edge = scale > 0 ? int64_t{first} * kFixedOne : int64_t{end} * kFixedOne - 1;
  if (scale == kFixedOne || scale == -kFixedOne) return {edge, scale};
  const Fixed whole = std::max(size, 1) * kFixedOne;
  return {edge + (scale > 0 ? kIntoFirstPixel : -kIntoFirstPixel),
          math::DivideFixed(math::DivideFixed(whole - margin, whole), scale)};
}

void Convert(const Conversion& conversion, const Canvas& canvas) {
  const Rect area = Intersection(conversion.area, RectOf(canvas.top, canvas.left, canvas.bottom, canvas.right));
  WithFormat(FormatSet<kIndexed8, kGray8>() + k16BitFormats + k32BitFormats, conversion.format,
             [&]<PixelFormat kFormat> { ConvertArea<kFormat>(conversion, canvas, area); });
}

}  // namespace hvml::codecs::yuv
