#include "codecs/cvid/tiles.h"

namespace hvml::codecs::cvid {
namespace {

using enum PixelFormat;

constexpr auto kRgbFormats = FormatSet<kIndexed8>() + k16BitFormats + k32BitFormats;
constexpr FormatSet<kYuvs, kYuvu> kYuvFormats;

/// Which of an entry's four values covers a pixel of a tile.
constexpr int QuarterOf(int x, int y, int side) { return 2 * (2 * y / side) + 2 * x / side; }

/// The place in a colour's cell that a pixel takes on 8 bits.
constexpr int CellPlaceOf(int x, int y, int side) {
  constexpr int kPattern[4][4] = {{3, 2, 1, 0}, {0, 3, 2, 1}, {2, 1, 0, 3}, {1, 0, 3, 2}};
  return side == 2 ? 2 * y + x : kPattern[y % 4][x % 4];
}

/// A cell holds its four places most significant first, the nearest colour in the last.
constexpr uint8_t IndexAt(uint32_t cell, int place) { return static_cast<uint8_t>(cell >> 8 * (3 - place)); }

/// Adds half a 5-bit step to each channel.
uint32_t RoundedUp(uint32_t rgb) {
  const auto channel = [](uint32_t value) { return std::min(value, 251u) + 4; };
  return Argb(0, channel(RedOf(rgb)), channel(GreenOf(rgb)), channel(BlueOf(rgb)));
}

/// The values of the four quarters. At half size a V4 entry has only one pixel to show itself in.
template <PixelFormat kFormat, bool kIsV1, Scale kScale>
std::array<uint8_t, 4> ValuesOf(const Entry& entry) {
  const auto& y = entry.y;
  if constexpr (kScale != Scale::kHalf) return y;
  if constexpr (kIsV1) return DepthOf(kFormat) == 16 ? std::array{y[0], y[0], y[2], y[2]} : y;
  if (entry.isIndexed && DepthOf(kFormat) != 32) return y;
  const auto value = static_cast<uint8_t>(DepthOf(kFormat) == 32 ? y[0] : (y[0] + y[1] + y[2] + y[3]) / 4);
  return {value, value, value, value};
}

template <PixelFormat kFormat, bool kIsV1, Scale kScale>
void MakeRgbTile(const Entry& entry, const Rendering& rendering, uint8_t* tile) {
  using Format = Pixels<kFormat>;
  constexpr int kSide = Rendering{.scale = kScale}.TileSide(kIsV1);

  // Each quarter has a pixel for the even places of a chequerboard and one for the odd; on 8 bits, a cell of four.
  uint32_t shades[4][2];
  const std::array<uint8_t, 4> values = ValuesOf<kFormat, kIsV1, kScale>(entry);
  for (int quarter = 0; quarter < 4; ++quarter) {
    auto& [even, odd] = shades[quarter];
    const uint32_t color = ColorOf(values[quarter], entry.u, entry.v);
    if (entry.isIndexed) {
      even = odd = Format::Pack(rendering.table[values[quarter]]);
    } else if constexpr (Format::kIndexed) {
      even = odd = rendering.table[ArgbTo555(color) >> 1];
    } else {
      even = Format::Pack(Format::Narrow(color));
      odd = Format::kDepth == 16 && rendering.dithers ? Format::Pack(Format::Narrow(RoundedUp(color))) : even;
    }
  }

#pragma GCC unroll 16
  for (int pixel = 0; pixel < kSide * kSide; ++pixel) {
    const int x = pixel % kSide, y = pixel / kSide;
    const uint32_t shade = shades[QuarterOf(x, y, kSide)][(kScale == Scale::kHalf ? x : x + y) % 2];
    Format::Put(tile, pixel, Format::kIndexed ? IndexAt(shade, CellPlaceOf(x, y, kSide)) : shade);
  }
}

/// This format's chroma spans a wider range than that of component video.
uint8_t VideoChroma(int chroma, double scale, PixelFormat format) {
  const volatile double scaled = chroma * 2.0 * scale;  // Rounded to a double on the x87 too.
  return static_cast<uint8_t>(std::clamp(static_cast<int>(scaled), -128, 127) + (format == kYuvs ? 128 : 0));
}

template <bool kIsV1>
void MakeYuvTile(const Entry& entry, const Rendering& rendering, uint8_t* tile) {
  constexpr int kSide = kIsV1 ? kBlockSide : kBlockSide / 2;
  const uint8_t chroma[] = {VideoChroma(entry.u, 1 / 1.7, rendering.format),
                            VideoChroma(entry.v, 1 / 1.4, rendering.format)};
  for (int pixel = 0; pixel < kSide * kSide; ++pixel) {
    *tile++ = entry.y[QuarterOf(pixel % kSide, pixel / kSide, kSide)];
    *tile++ = chroma[pixel % 2];
  }
}

template <bool kIsV1>
TileMaker MakerFor(const Rendering& rendering) {
  if (kYuvFormats.Has(rendering.format)) return MakeYuvTile<kIsV1>;
  return WithFormat(kRgbFormats, rendering.format, [&]<PixelFormat kFormat>() -> TileMaker {
    if (rendering.scale == Scale::kDouble) return MakeRgbTile<kFormat, kIsV1, Scale::kDouble>;
    if (rendering.scale == Scale::kHalf) return MakeRgbTile<kFormat, kIsV1, Scale::kHalf>;
    return MakeRgbTile<kFormat, kIsV1, Scale::kActual>;
  });
}

}  // namespace

int Rendering::PixelBytes() const {
  const bool isDrawn = kRgbFormats.Has(format) || (kYuvFormats.Has(format) && scale == Scale::kActual);
  return isDrawn ? DepthOf(format) / 8 : 0;
}

bool Rendering::CanRender(bool isIndexed) const {
  if (isIndexed) return table && tableIsForIndices && !kYuvFormats.Has(format);
  return format != kIndexed8 || (table && !tableIsForIndices);
}

TileMaker ChooseTileMaker(const Rendering& rendering, bool isV1) {
  return isV1 ? MakerFor<true>(rendering) : MakerFor<false>(rendering);
}

}  // namespace hvml::codecs::cvid
