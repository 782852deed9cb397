/*
 * Converts pixels to 8-bit indices or grey. A 5-5-5 colour selects a cell of four candidate
 * indices in the colour index table, and a rule based on the pixel's place picks one of them,
 * which makes the dither pattern. IndexBlitters chooses the operation by source format; Reducing
 * then pairs each way of walking with its own rule, so the pattern depends on the transform as
 * well as on the format.
 */
#include "codecs/raw/blitters/families.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;

// The rules by which a pixel's place picks one byte of its 2 x 2 dither cell.

constexpr int CellByte(int row, int column) { return 3 - (2 * (row & 1) + (column & 1)); }

// CellByte(0, 0) is 3, which IndexInCell turns into a shift of zero: the low byte, where the
// nearest colour is kept.
constexpr int Nearest(Place) { return CellByte(0, 0); }
constexpr int FromTopLeft(Place at) { return CellByte(at.y, at.x); }
constexpr int FromTopRight(Place at) { return CellByte(at.y + 1, at.pixelsAfter); }
// The last pixel of the last row has row 1 and column 0, hence byte 3 - 2 = 1.
constexpr int FromBottomRight(Place at) { return CellByte(at.rowsAfter + 1, at.pixelsAfter); }
constexpr int RotatingFromTop(Place at) { return RotatingCellByte(at.pixelsAfter, at.y + 1); }
constexpr int RotatingFromBottom(Place at) { return RotatingCellByte(at.pixelsAfter, at.rowsAfter); }

/// Whole groups of four pixels count their columns from the left, and the pixels that remain from the right.
constexpr int InGroupsOfFour(Place at) {
  // The sum is the same for all pixels of a group. In a row of six, pixels 0 to 3 give 5 and count
  // from the left; pixels 4 and 5 give 1 and count from the right, as columns 1 and 0.
  const bool inWholeGroup = (at.x & 3) + at.pixelsAfter >= 3;
  return CellByte(at.y + 1, inWholeGroup ? at.x : at.pixelsAfter);
}

template <PixelFormat kFrom, auto kCellByte>
struct Reduce : Between<kFrom, kIndexed8> {
  explicit Reduce(const BlitRowsParams& p) : Between<kFrom, kIndexed8>(p), entries(p.indexEntries) {}

  void Draw(const uint8_t* source, uint8_t* destination, Place place) const {
    const uint32_t pixel = Pixels<kFrom>::Load(source);
    // DitherCellOf drops the lowest bit of blue, so blues 30 and 31 share a cell.
    const uint32_t cell = DitherCellOf(entries, DepthOf(kFrom) == 16 ? pixel : ArgbTo555(pixel));
    *destination = IndexInCell(cell, kCellByte(place));
  }

  const uint32_t* entries;
};

struct CopyIndex : Between<kIndexed8, kIndexed8> {
  using Between::Between;
  static constexpr bool kReadsPlace = false;

  static void Draw(const uint8_t* source, uint8_t* destination, Place) { *destination = *source; }
};

// Here indexEntries is read by source index, not by colour: one entry for each of the 256 possible
// indices, with the new index in its low byte.
struct TranslateIndex : Between<kIndexed8, kIndexed8> {
  static constexpr bool kReadsPlace = false;
  explicit TranslateIndex(const BlitRowsParams& p) : Between(p), entries(p.indexEntries) {}

  void Draw(const uint8_t* source, uint8_t* destination, Place) const {
    *destination = static_cast<uint8_t>(entries[*source]);
  }

  const uint32_t* entries;
};

/// Index 0 of the grey table is white.
struct ToGray : Between<kArgb, kIndexed8> {
  using Between::Between;
  [[maybe_unused]] static constexpr bool kReadsPlace = false;  // Only the scaled walks read it.

  static void Draw(const uint8_t* source, uint8_t* destination, Place) {
    // The weights are 16.16 fractions that add up to 65529, a little under one. Rounding makes up
    // for it: white gives (65529 x 255 + 32768) >> 16 = 255, and so index 0. Pure red gives 76,
    // and index 179.
    constexpr Fixed kRedWeight = 19589;
    constexpr Fixed kGreenWeight = 38443;
    constexpr Fixed kBlueWeight = 7497;
    const uint32_t pixel = From::Load(source);
    const uint32_t gray = kRedWeight * RedOf(pixel) + kGreenWeight * GreenOf(pixel) + kBlueWeight * BlueOf(pixel);
    *destination = static_cast<uint8_t>(255 - ((gray + kFixedOne / 2) >> 16));
  }
};

template <PixelFormat kFrom, auto kActualSize, auto kDoubled, auto kStepped>
constexpr BlitterSet Reducing() {
  using Stepped = Reduce<kFrom, kStepped>;
  BlitterSet set = {WalkActualSize<Reduce<kFrom, kActualSize>>, WalkBySteps<Stepped>, WalkBySteps<Stepped>,
                    WalkGeneral<Stepped>};
  // Sources in kRgb keep the stepping walk when doubled, so kDoubled has no effect for them.
  if constexpr (kFrom != kRgb) set.doubled = WalkRepeating<Reduce<kFrom, kDoubled>>;
  return set;
}

template <PixelFormat kFrom, auto kActualSize, auto kStepped>
constexpr BlitterSet Reducing(bool dithers) {
  // Without dithering, each walk takes the nearest colour wherever the pixel lies.
  return dithers ? Reducing<kFrom, kActualSize, FromTopLeft, kStepped>() : Reducing<kFrom, Nearest, Nearest, Nearest>();
}

constexpr BlitterSet kCopying = {CopyRows<1>, WalkRepeating<CopyIndex>, WalkBySteps<CopyIndex>, WalkGeneral<CopyIndex>};
constexpr BlitterSet kTranslating = {WalkActualSize<TranslateIndex>, WalkRepeating<TranslateIndex>,
                                     WalkBySteps<TranslateIndex>, WalkGeneral<TranslateIndex>};

}  // namespace

BlitterSet IndexBlitters(PixelFormat from, PixelFormat to, bool dithers, bool translates) {
  // This pair has to be answered before the next test, which turns away destinations other than
  // kIndexed8.
  if (from == kArgb && to == kGray8) return {.actualSize = WalkActualSize<ToGray>};
  if (to != kIndexed8) return {};
  switch (from) {
    case kIndexed8: return translates ? kTranslating : kCopying;
    case kB555: return Reducing<kB555, InGroupsOfFour, FromTopRight>(dithers);
    case kRgb: return Reducing<kRgb, RotatingFromTop, RotatingFromBottom>(dithers);
    case kArgb: return Reducing<kArgb, InGroupsOfFour, FromBottomRight>(dithers);
    default: return {};
  }
}

}  // namespace hvml::codecs
