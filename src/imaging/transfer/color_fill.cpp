// Flood fills by colour. A copy into a one-bit device, whose search routine is the match routine, finds the boundaries.
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/scopes.h"
#include "imaging/transfer/bit_transfer.h"
#include "imaging/transfer/blit_preparation.h"
#include "imaging/transfer/color_scopes.h"
#include "imaging/transfer/flood_fill.h"
#include "imaging/transfer/transfer_request.h"
#include "pixels/scratch_stack.h"
#include "pixels/transfer.h"
#include "support/byte_order.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

// The flood fills work on whole 16-bit words, one bit per pixel.
constexpr int kWordPixels = 16;

// Rounds up: 16 pixels take 1 word, 17 take 2. A width of zero or less never gives more than 0
// words.
constexpr int WordsFor(int width) { return (width + kWordPixels - 1) / kWordPixels; }

// The maps and rectangles are borrowed from the caller and must last for the whole fill.
struct ColorFill {
  const BitMapRecord* source;
  const BitMapRecord* destination;
  const Rect* sourceRect;
  const Rect* destinationRect;
  ColorMatchRoutine match;
  // FindBoundaries puts the address of this record in its device, where the match routine finds
  // the target colour and the client data.
  ColorMatchRecord record;
  /// Without one, the flood comes from the edges.
  std::optional<Point> seed;
};

/// A one-bit image in scratch memory.
struct WordImage {
  std::span<uint16_t> words;
  int16_t rowBytes;

  // The words belong to the scratch stack, so the caller holds a ScratchMark for as long as it
  // uses the image. Each word takes two bytes: 3 words make a row of 6.
  static Result<WordImage> Make(int wordsPerRow, int height) {
    return WordImage{TRY(pixels::ScratchAlloc<uint16_t>(wordsPerRow * height)), static_cast<int16_t>(2 * wordsPerRow)};
  }

  /// Between the byte order of a bit map and that of the flood fills.
  void SwapBytes() const {
    for (uint16_t& word : words) SwapInPlace(word);
  }
};

// Reads the record through the current device, so it works only while FindBoundaries has its own
// device current.
bool IsTarget(const RgbColor& color) {
  return color == reinterpret_cast<const ColorMatchRecord*>((*GetCurrentDisplayDevice())->clientValue)->target;
}

// Returning true means that the colour was answered, with the pixel value left in `isBoundary`.
// Here whatever differs from the seed's colour stops the flood.
Flag DefaultSeedFillMatch(RgbColor* color, uint32_t* isBoundary) {
  *isBoundary = !IsTarget(*color);
  return true;
}

// The opposite of the seed fill: the target colour itself forms the boundary.
Flag DefaultColorMaskMatch(RgbColor* color, uint32_t* isBoundary) {
  *isBoundary = IsTarget(*color);
  return true;
}

/// A new device's table has room for these two entries.
void MakeOneBit(PixelMapRecord& map, const WordImage& image, const Rect& bounds) {
  DescribePixels(map, bounds, 1, PixelFormat::kIndexed1);
  map.baseAddress = reinterpret_cast<uint8_t*>(image.words.data());
  map.rowBytes = image.rowBytes | kPixelMapMark;

  ColorLookupTable& table = **map.colorTable;
  // The 1 is the last index, so the table has two entries. The new seed sets it apart from tables
  // that were matched before.
  table = {NextColorTableSeed(), kDeviceColorTable, 1};
  std::ranges::copy(pixels::kStandardOneBitColorTable.entries, table.Entries().begin());
}

// Copies the source into the image through a one-bit device of its own. Each colour is matched by
// the routine, whose answer of 0 or 1 becomes the pixel.
Error FindBoundaries(const ColorFill& fill, const WordImage& image) {
  const PlainColorsScope plainColors;
  const DeviceHandle device = AllocDisplayDevice(0, kNoDeviceMode);
  if (!device) return ImagingError();
  const ScopeExit dispose([&] { DestroyDisplayDevice(device); });
  // The source rectangle becomes the bounds of the image, so the copy below uses one rectangle for
  // both sides.
  MakeOneBit(MapOf(device), image, *fill.sourceRect);
  (*device)->clientValue = reinterpret_cast<uintptr_t>(&fill.record);

  // Declared after `dispose` and so undone before it: the earlier device is current again when
  // this one is destroyed. The search routine is added to the current device, hence after this
  // line.
  const DeviceScope matching(device);
  hvml::AddColorSearchRoutine(fill.match);
  TRY(ImagingError());
  TransferPixelsBetweenMaps(fill.source, AsBitMap(&MapOf(device)), fill.sourceRect, fill.sourceRect, kModeCopy,
                            nullptr);
  // Taken before the routine is removed, as that call may set the imaging error itself.
  const Error outcome = ImagingError();
  hvml::RemoveColorSearchRoutine(fill.match);
  return outcome;
}

Error FillByColor(const ColorFill& fill) {
  const Rect from = TRY(TransferArea::Of(fill.source, fill.sourceRect)).rect;
  const Rect to = TRY(TransferArea::Of(fill.destination, fill.destinationRect)).rect;
  const pixels::BlitBitsDescription map = DescribeBitsForBlit(*fill.destination);
  // The smallest of both rectangles, the rows left in the destination map and what an int16_t
  // holds. It never exceeds the source's height, so the fills do not read past the last boundary
  // row.
  const int height = std::min<int>({from.Height(), to.Height(), map.bounds.bottom - to.top, INT16_MAX});
  // Whole words are filled: a destination 20 pixels wide takes 2 words, and the area copied at the
  // end is 32 wide.
  const int words = WordsFor(std::min<int>({to.Width(), map.bounds.right - to.left, INT16_MAX}));
  if (from.IsEmpty() || height <= 0 || words <= 0) return Error::kNone;

  // Past the source's right edge lies a wall for a seed, and open ground for the flood from outside.
  const pixels::ScratchMark mark;
  // The fills read `words` words from each boundary row, even when the source is narrower than the
  // destination.
  const WordImage boundaries = TRY(WordImage::Make(std::max(WordsFor(from.Width()), words), from.Height()));
  const WordImage filled = TRY(WordImage::Make(words, height));
  // Has to come before FindBoundaries, which writes over the part that the source covers and
  // leaves the rest set.
  if (fill.seed) std::ranges::fill(boundaries.words, 0xFFFF);
  TRY(FindBoundaries(fill, boundaries));

  boundaries.SwapBytes();
  if (fill.seed) {
    // The seed is given in the source's coordinates, while the fill counts from the top left of
    // the image. A seed at 110, 45 in a rectangle that starts at 100, 40 becomes 10, 5.
    const Point seed = *fill.seed - from.TopLeft();
    SeedFillBits(boundaries.words.data(), filled.words.data(), boundaries.rowBytes, filled.rowBytes, height, words,
                 seed.h, seed.v);
  } else {
    ComputeEnclosedMask(boundaries.words.data(), filled.words.data(), boundaries.rowBytes, filled.rowBytes, height,
                        words);
  }
  // Back to the byte order of a bit map, as the result is copied into one.
  filled.SwapBytes();

  // The right edge is held within an int16_t, since rounding up to whole words may carry it
  // beyond.
  const Rect area = RectOf(to.top, to.left, to.top + height, std::min<int>(to.left + words * kWordPixels, INT16_MAX));
  return pixels::CopyIntoBitMap(pixels::DescribeBitMap(filled.words.data(), filled.rowBytes, area), area,
                                pixels::DescribeBitMap(map.baseAddress, map.rowBytes, map.bounds), area);
}

}  // namespace

void SeedFillColor(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                   const Rect* destinationRect, int16_t seedH, int16_t seedV, ColorMatchRoutine match,
                   int32_t clientData) {
  // Starts as black, which stays the target if no colour is stored for the seed.
  RgbColor target = {};
  hvml::GetPortPixelRgb(seedH, seedV, &target);
  Report(FillByColor({source,
                      destination,
                      sourceRect,
                      destinationRect,
                      match ? match : DefaultSeedFillMatch,
                      {target, clientData},
                      PointAt(seedH, seedV)}));
}

void ComputeColorMask(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                      const Rect* destinationRect, const RgbColor* target, ColorMatchRoutine match,
                      int32_t clientData) {
  // The seed is left out and stays empty, which makes FillByColor flood from the edges and mark
  // what they do not reach.
  Report(FillByColor({source,
                      destination,
                      sourceRect,
                      destinationRect,
                      match ? match : DefaultColorMaskMatch,
                      {*target, clientData}}));
}

}  // namespace hvml::imaging
