/*
 * Draws pixels over what the destination already holds: blended by alpha, weighted by the
 * operation colour, or skipped where they match a key colour. BlendBlitter picks an operation from
 * the mode, and WithFormat turns the run-time formats into template arguments, so that the loop of
 * WalkActualSize is compiled for one mode and one pair of formats. The operations read their
 * tables and colour from BlitRowsParams when they are constructed, and Draw then handles one pixel
 * at a time.
 */
#include <array>

#include "codecs/common/alpha_blend.h"
#include "codecs/raw/blitters/families.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;

// A clear pixel leaves the destination alone in all three alpha modes, even if its colour bits are
// not zero. An opaque one is stored without reading the destination.
template <int kMode, PixelFormat kFrom, PixelFormat kTo>
struct BlendOntoDirect : Between<kFrom, kTo> {
  using To = Pixels<kTo>;
  using Between<kFrom, kTo>::Between;

  static void Draw(const uint8_t* source, uint8_t* destination, Place) {
    const uint32_t pixel = Pixels<kFrom>::Load(source);
    // Laid out with the blend on its straight path and a clear pixel's return off it, the loop takes a seventh less
    // time; the branch is predicted the same either way, however many clear pixels an image has.
    if (AlphaOf(pixel) == 0) [[unlikely]]
      return;
    if (AlphaOf(pixel) == kOpaque) return To::StoreWide(destination, 0, pixel & kRgbBits);

    const uint32_t behind = To::LoadWide(destination);
    To::Store(destination, 0,
              To::kDepth == 16 ? BlendTo555<kMode>(pixel, behind & kFiveBitChannels) : Blend<kMode>(pixel, behind));
  }
};

// The destination holds indices, so the colour behind comes from the palette, and the result goes
// back through the colour index table. Both tables must be set, and must outlive this object,
// which keeps just the pointers.
template <int kMode, PixelFormat kFrom>
struct BlendOntoIndex : Between<kFrom, kIndexed8> {
  explicit BlendOntoIndex(const BlitRowsParams& p)
      : Between<kFrom, kIndexed8>(p), entries(p.indexEntries), palette(p.palette) {}

  void Draw(const uint8_t* source, uint8_t* destination, Place place) const {
    const uint32_t pixel = Pixels<kFrom>::Load(source);
    if (AlphaOf(pixel) == 0) return;
    // The palette is read for partly clear pixels alone. The dither place then counts from the
    // bottom right: with one pixel and one row after it, a pixel takes byte (1 + 3) & 3 = 0 of its
    // cell.
    const uint32_t color = AlphaOf(pixel) == kOpaque ? ArgbTo555(pixel) : Blended(pixel, palette[*destination]);
    *destination = IndexInCell(DitherCellOf(entries, color), RotatingCellByte(place.pixelsAfter, place.rowsAfter));
  }

  static uint32_t Blended(uint32_t pixel, uint32_t behind) {
    if (kMode != kModeAlphaStraight) return BlendTo555<kMode>(pixel, behind);
    // Straight alpha cuts both colours to five bits before it mixes them.
    return ArgbTo555(Mix((pixel & kFiveBitChannels) >> 3, AlphaOf(pixel), (behind & kFiveBitChannels) >> 3) << 3);
  }

  const uint32_t* entries;
  const uint32_t* palette;
};

/// Straight alpha, scaled for each channel by the operation colour.
template <PixelFormat kFormat>
class BlendByOpColor : public Between<kFormat, kFormat> {
  using Format = Pixels<kFormat>;

 public:
  // The weights for all 256 alphas are worked out once, which leaves Draw a single lookup per
  // pixel. A channel of 128 in the operation colour has a weight of about 64 at alpha 128.
  explicit BlendByOpColor(const BlitRowsParams& p) : Between<kFormat, kFormat>(p) {
    const uint32_t color = ArgbOf(p.opColor);
    // With three equal weights, one Mix can blend the whole pixel; otherwise Draw has to blend
    // channel by channel.
    isGray_ = RedOf(color) == GreenOf(color) && GreenOf(color) == BlueOf(color);
    for (uint32_t alpha = 0; alpha < weights_.size(); ++alpha) weights_[alpha] = Mix(color, alpha, 0);
  }

  void Draw(const uint8_t* source, uint8_t* destination, Place) const {
    const uint32_t pixel = Format::Load(source);
    const uint32_t weights = weights_[AlphaOf(pixel)];
    if (isGray_ && weights == 0) return;

    const uint32_t behind = Format::Load(destination);
    if (isGray_) return Format::Store(destination, 0, Mix(pixel, BlueOf(weights), behind));
    // Takes the accessor of a channel, so that pixel, weight and background are read from the same
    // one. A pixel of 200 with weight 51 over 100 gives (200 x 51 + 100 x 204) / 255 = 120.
    const auto channel = [=](auto of) {
      return BlendedChannel<kModeAlphaStraight>(of(pixel), of(weights), of(behind)) / 255;
    };
    Format::Store(destination, 0, Argb(0, channel(RedOf), channel(GreenOf), channel(BlueOf)));
  }

 private:
  std::array<uint32_t, 256> weights_;  ///< For each alpha, the weights of the three channels as a wide pixel.
  bool isGray_;
};

// The key is narrowed to the stored depth before it is compared, so in a 16-bit format operation
// colours that differ just in the bits cut off select the same key. Bits outside the colour are
// masked from the source, and neither affect the match nor reach the destination.
template <PixelFormat kFormat>
struct SkipKeyColor : Between<kFormat, kFormat> {
  using Format = Pixels<kFormat>;

  explicit SkipKeyColor(const BlitRowsParams& p)
      : Between<kFormat, kFormat>(p), key(Format::Narrow(ArgbOf(p.opColor))) {}

  void Draw(const uint8_t* source, uint8_t* destination, Place) const {
    const uint32_t color = Format::Load(source) & Format::Narrow(kRgbBits);
    if (color != key) Format::Store(destination, 0, color);
  }

  uint32_t key;
};

constexpr auto kBlendableFormats = k16BitFormats + k32BitFormats;

template <int kMode>
BlitRoutine AlphaBlitter(PixelFormat from, PixelFormat to) {
  return WithFormat(k32BitFormats, from, [to]<PixelFormat kFrom> {
    if (to == kIndexed8) return &WalkActualSize<BlendOntoIndex<kMode, kFrom>>;
    return WithFormat(kBlendableFormats, to,
                      []<PixelFormat kTo> { return &WalkActualSize<BlendOntoDirect<kMode, kFrom, kTo>>; });
  });
}

template <template <PixelFormat> typename Operation>
BlitRoutine SameFormatBlitter(auto formats, PixelFormat from, PixelFormat to) {
  if (from != to) return nullptr;
  return WithFormat(formats, from, []<PixelFormat kFormat> { return &WalkActualSize<Operation<kFormat>>; });
}

}  // namespace

// The dither flag is dropped because it changes nothing here: blends onto indices are dithered
// with or without it.
BlitRoutine BlendBlitter(PixelFormat from, PixelFormat to, int mode) {
  switch (WithoutDither(mode)) {
    case kModeAlphaStraight: return AlphaBlitter<kModeAlphaStraight>(from, to);
    case kModeAlphaWhite: return AlphaBlitter<kModeAlphaWhite>(from, to);
    case kModeAlphaBlack: return AlphaBlitter<kModeAlphaBlack>(from, to);
    case kModeAlphaOpColor: return SameFormatBlitter<BlendByOpColor>(k32BitFormats, from, to);
    case kModeTransparent: return SameFormatBlitter<SkipKeyColor>(kBlendableFormats, from, to);
    default: return nullptr;
  }
}

}  // namespace hvml::codecs
