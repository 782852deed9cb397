#include "codecs/raw/blitters/families.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;

/// What is added to each channel before it is cut to five bits: a 4 x 4 matrix, row by row.
constexpr uint8_t kDitherOffsets[16] = {5, 1, 4, 0, 3, 7, 2, 6, 4, 0, 5, 1, 2, 6, 3, 7};

/// 1 in the low bit of each of red, green and blue that five bits cannot show as it is. A screen shows a level of five
/// bits as those bits followed by their top three, so a channel whose low three bits repeat its top three is exact.
constexpr uint32_t InexactChannels(uint32_t argb) {
  constexpr uint32_t kLowThreeBits = 0x070707;
  const uint32_t differs = (argb ^ argb >> 5) & kLowThreeBits;
  return (differs + kLowThreeBits) >> 3 & 0x010101;
}

/// Adds a small offset to red, green and blue, each of which stops at 255. A channel that the destination shows
/// exactly is left alone: dithering it would only scatter the next level over a colour that needs none.
constexpr uint32_t Lighten(uint32_t argb, uint32_t offset) {
  constexpr uint32_t kTopBits = 0x808080;
  const uint32_t low = (argb & 0x7F7F7F) + offset * InexactChannels(argb);
  const uint32_t overflows = low & argb & kTopBits;
  return low | (argb & kTopBits) | (overflows - (overflows >> 7));
}

/// The mean of each channel of two canonical pixels, rounded down.
template <int kDepth>
constexpr uint32_t Average(uint32_t a, uint32_t b) {
  constexpr uint32_t kChannelBits = kDepth == 16 ? kRgb555Bits : 0xFFFFFFFF;
  constexpr uint32_t kLowestBits = kDepth == 16 ? Rgb555(1, 1, 1) : Argb(1, 1, 1, 1);
  return (a & b & kChannelBits) + (((a ^ b) & kChannelBits & ~kLowestBits) >> 1);
}

template <PixelFormat kFrom, PixelFormat kTo>
struct Convert : Between<kFrom, kTo> {
  using From = Pixels<kFrom>;
  using To = Pixels<kTo>;
  using Between<kFrom, kTo>::Between;
  static constexpr bool kReadsPlace = false;

  /// The destination's stored form of a canonical source pixel.
  static uint32_t Stored(uint32_t pixel) { return To::Pack(From::kDepth == To::kDepth ? pixel : To::Narrow(pixel)); }

  static uint32_t StoredOf(const uint8_t* source) {
    return kFrom == kTo ? From::Fetch(source) : Stored(From::Load(source));
  }

  static void Draw(const uint8_t* source, uint8_t* destination, Place) { To::Put(destination, 0, StoredOf(source)); }
};

constexpr int ByRowAndSample(Place place) { return (place.y & 3) * 4 + (place.sample & 3); }
constexpr int BySampleAlone(Place place) { return place.sample == 0 ? ByRowAndSample(place) : place.sample & 15; }

template <PixelFormat kFrom, PixelFormat kTo, auto kOffsetIndex = ByRowAndSample>
struct Dither : Between<kFrom, kTo> {
  using Between<kFrom, kTo>::Between;

  static void Draw(const uint8_t* source, uint8_t* destination, Place place) {
    const uint32_t offset = kDitherOffsets[kOffsetIndex(place)];
    Pixels<kTo>::StoreWide(destination, 0, Lighten(Pixels<kFrom>::Load(source), offset));
  }
};

/// Doubles by interpolation. A source pixel becomes a block of four: itself, and its averages with its neighbours to
/// the right, below and diagonally. The last column and the last row of the frame have no neighbours, and are
/// repeated. A slice starts on an even row, and has the source row after its own at hand.
template <PixelFormat kFrom, PixelFormat kTo, bool kDithers>
class Doubler {
  using Plain = Convert<kFrom, kTo>;
  using From = Pixels<kFrom>;
  using To = Pixels<kTo>;

 public:
  static void Walk(const BlitRowsParams& params) {
    const BlitRowsParams p = CutToSource(params, 2);
    const int columns = p.width / 2;
    const int rows = p.FrameRows() / 2;
    const bool shifted = To::kDepth == 16 && p.startsInOddColumn;
    if (columns == 0) return;

    Doubler doubler;
    // The rows above the slice only move the dither on.
    for (int y = 0; kDithers && y < std::min(p.FirstRow() / 2, rows); ++y) {
      doubler.ditherIndex_ += std::max(0, columns - 1 - shifted);
      doubler.ditherIndex_ += kDitherOffsets[doubler.ditherIndex_ & 15];
    }
    for (int y = p.FirstRow() / 2; y < std::min((p.EndRow() + 1) / 2, rows); ++y) {
      const uint8_t* below = y + 1 < rows ? p.SourceRow(y + 1) : nullptr;
      doubler.top_ = p.DestinationRow(2 * y);
      doubler.bottom_ = p.DestinationRow(2 * y + 1);
      doubler.DrawRow(p.SourceRow(y), below, columns, shifted);
    }
  }

 private:
  /// A shifted row gives its first source pixel one column instead of two, and its last pixel three.
  void DrawRow(const uint8_t* row, const uint8_t* below, int columns, bool shifted) {
    int i = 0;
    if (shifted) {
      Plain::Draw(row, top_, {});
      Plain::Draw(row, bottom_, {});
      Repeat(2 * columns - 1, From::Load(row, columns - 1));
      ++i;
    }
    for (; below && i + 1 < columns; ++i)
      Interpolate(2 * i - shifted, row + i * From::kBytes, below + i * From::kBytes);
    for (; i < columns; ++i) {
      Repeat(2 * i - shifted, From::Load(row, i));
      Repeat(2 * i - shifted + 1, From::Load(row, i));
    }
    if (kDithers) ditherIndex_ += kDitherOffsets[ditherIndex_ & 15];
  }

  void Interpolate(int x, const uint8_t* source, const uint8_t* below) {
    uint32_t pixel = From::Load(source);
    if (kDithers) pixel = Lighten(pixel, kDitherOffsets[ditherIndex_++ & 15]);
    const auto between = [pixel](uint32_t other) { return Plain::Stored(Average<From::kDepth>(pixel, other)); };
    PutPair(top_, x, Plain::Stored(pixel), between(From::Load(source, 1)));
    PutPair(bottom_, x, between(From::Load(below)), between(From::Load(below, 1)));
  }

  void Repeat(int x, uint32_t pixel) {
    To::Put(top_, x, Plain::Stored(pixel));
    To::Put(bottom_, x, Plain::Stored(pixel));
  }

  static void PutPair(uint8_t* row, int x, uint32_t left, uint32_t right) {
    if constexpr (To::kDepth == 16) return StoreLittle<uint32_t>(row + x * To::kBytes, left | right << 16);
    To::Put(row, x, left);
    To::Put(row, x + 1, right);
  }

  uint8_t* top_ = nullptr;
  uint8_t* bottom_ = nullptr;
  unsigned ditherIndex_ = 0;
};

template <PixelFormat kFrom, PixelFormat kTo>
constexpr BlitterSet Converting() {
  using Operation = Convert<kFrom, kTo>;
  BlitterSet set = {kFrom == kTo ? CopyRows<Pixels<kTo>::kBytes> : WalkActualSize<Operation>, WalkBySteps<Operation>,
                    WalkBySteps<Operation>, WalkGeneral<Operation>};
  if constexpr (DepthOf(kFrom) != 24) set.doubled = Doubler<kFrom, kTo, false>::Walk;
  return set;
}

template <PixelFormat kFrom, PixelFormat kTo>
constexpr BlitterSet Dithering() {
  using Operation = Dither<kFrom, kTo>;
  if constexpr (kFrom == kRgb) {
    return {WalkActualSize<Operation>, WalkBySteps<Operation>, WalkBySteps<Operation>,
            WalkGeneral<Operation, Dither<kFrom, kTo, BySampleAlone>>};
  } else {
    return {WalkActualSize<Operation>, Doubler<kFrom, kTo, true>::Walk, WalkBySteps<Operation>, WalkGeneral<Operation>};
  }
}

template <PixelFormat kFrom, PixelFormat kTo>
constexpr BlitterSet BlittersOfPair(bool dithers) {
  constexpr int kFromDepth = DepthOf(kFrom);
  constexpr int kToDepth = DepthOf(kTo);
  if constexpr (kFrom == kTo && kToDepth == 32) {
    return Converting<kBgra, kBgra>();  // Whole bytes are copied and averaged alike in any order.
  } else if constexpr ((kFromDepth == 16 && kToDepth == 16) || (kFromDepth >= 24 && kToDepth == 32)) {
    return Converting<kFrom, kTo>();
  } else if constexpr ((kFrom == kArgb || kFrom == kRgb) && kToDepth == 16) {
    return dithers ? Dithering<kFrom, kTo>() : Converting<kFrom, kTo>();
  } else if constexpr (kFromDepth == 32 && kToDepth == 24) {
    return {.actualSize = WalkActualSize<Convert<kFrom, kTo>>};
  } else {
    return {};
  }
}

}  // namespace

BlitterSet DirectBlitters(PixelFormat from, PixelFormat to, bool dithers) {
  return WithFormat(kDirectFormats, from, [&]<PixelFormat kFrom> {
    return WithFormat(kDirectFormats, to, [&]<PixelFormat kTo> { return BlittersOfPair<kFrom, kTo>(dithers); });
  });
}

}  // namespace hvml::codecs
