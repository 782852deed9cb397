#include "imaging/shapes/pattern_expansion.h"

#include "imaging/blocks.h"
#include "imaging/color/color_mapping.h"
#include "imaging/color/color_tables.h"
#include "imaging/ports/stored_pattern.h"
#include "imaging/transfer/blit_preparation.h"
#include "support/checked.h"
#include "support/pixel_format.h"

namespace hvml::imaging {
namespace {

using pixels::BlitJob;
using pixels::TileLayout;

#pragma pack(push, 2)

/// What a pattern's expanded map says about its expanded data.
struct ExpandedPatternHeader {
  uint16_t rowBytes;
  uint16_t columnMask;
  uint16_t sizeMask;
  int32_t seed;  ///< Of the colour table that it was expanded for; the depth, for direct pixels.
  uint16_t alignment;
  uint8_t reserved[10];
};
static_assert(sizeof(ExpandedPatternHeader) == kExpandedMapBytes);

#pragma pack(pop)

/// Round the square of four pixels, so that each passes its error to a neighbour.
constexpr int kDitherOrder[] = {0, 1, 3, 2};

int32_t SeedOf(const pixels::BlitBitsDescription& bits) { return bits.IsIndexed() ? bits.colorTable.seed : bits.depth; }

bool IsExpandedFor(const PixelPatternRecord& pattern, const BlitJob& job, const TileLayout& layout) {
  return pattern.expansionState == layout.depth && std::ssize(BytesOf(pattern.expandedData)) == layout.Bytes() &&
         BytesOf(pattern.expandedMap).size() >= sizeof(ExpandedPatternHeader) &&
         pattern.expandedMap.Data<ExpandedPatternHeader>()->seed == SeedOf(job.destination);
}

void NoteExpansion(PixelPatternRecord& pattern, const BlitJob& job, const TileLayout& layout) {
  if (BytesOf(pattern.expandedMap).size() < sizeof(ExpandedPatternHeader)) return;
  *pattern.expandedMap.Data<ExpandedPatternHeader>() = {
      static_cast<uint16_t>(layout.RowBytes()), static_cast<uint16_t>(layout.ColumnMask()),
      static_cast<uint16_t>(layout.SizeMask()), SeedOf(job.destination)};
  pattern.expansionState = static_cast<int16_t>(layout.depth);
}

/// The columns over which a pattern's expansion is lined up with its destination: one less than its width for a
/// full pixel pattern, and a pair of pixels, or at 32 bits none, for the others.
uint16_t ColumnPeriodMask(const PixelPatternRecord& pattern, const TileLayout& layout) {
  if (pattern.type == kFullPixelPattern) return static_cast<uint16_t>(layout.width - 1);
  return layout.depth == 32 ? 0 : 1;
}

/// Turns the expansion from the alignment it has to the one that the destination's left edge wants, for a first
/// column at local `left`. Each turn is taken from the last, so that the tile needs no second copy.
void AlignTileColumns(const BlitJob& job, int left, PixelPatternRecord& pattern, const TileLayout& layout) {
  const uint16_t mask = ColumnPeriodMask(pattern, layout);
  const uint16_t wanted = static_cast<uint16_t>(job.destination.bounds.left - left) & mask;
  uint16_t current = 0;
  const bool hasHeader = BytesOf(pattern.expandedMap).size() >= sizeof(ExpandedPatternHeader);
  if (hasHeader) current = pattern.expandedMap.Data<ExpandedPatternHeader>()->alignment;
  if (wanted == current) return;
  pixels::RotateTileColumns(layout, (wanted - current) & mask, BytesOf(pattern.expandedData));
  if (hasHeader) pattern.expandedMap.Data<ExpandedPatternHeader>()->alignment = wanted;
}

/// Calls `expand` with the pattern's expanded data, unless that is right already, lines it up with the destination
/// and the alignment point, and hands it to the job.
template <typename Expand>
Error UseTile(BlitJob& job, PixelPatternRecord& pattern, Point alignment, const TileLayout& layout, Expand expand) {
  if (!IsExpandedFor(pattern, job, layout)) {
    pattern.expansionState = kPatternNotExpanded;
    TRY(TryResizeHandle(pattern.expandedData, layout.Bytes()));
    TRY(expand(BytesOf(pattern.expandedData)));
    NoteExpansion(pattern, job, layout);
  }
  AlignTileColumns(job, alignment.h, pattern, layout);
  job.pattern = {.tile = BytesOf(pattern.expandedData), .layout = layout, .tileTop = alignment.v};
  return Error::kNone;
}

/// Makes the first four entries of a table device colours whose average comes near to `wanted`.
void DitherIntoTable(RgbColor wanted, ColorTableHandle table) {
  constexpr uint16_t RgbColor::*kComponents[] = {&RgbColor::red, &RgbColor::green, &RgbColor::blue};
  (*table)->seed = NextColorTableSeed();
  (*table)->flags = 0;

  int errors[std::size(kComponents)] = {};
  for (const int index : kDitherOrder) {
    RgbColor color;
    for (size_t i = 0; i < std::size(kComponents); ++i) {
      color.*kComponents[i] = Saturate<uint16_t>(wanted.*kComponents[i] + errors[i]);
    }
    const uint32_t pixel = RgbToColorIndex(&color);
    ColorIndexToRgb(pixel, &color);
    (*table)->Entries()[index] = {static_cast<uint16_t>(pixel), color};
    for (size_t i = 0; i < std::size(kComponents); ++i) errors[i] += wanted.*kComponents[i] - color.*kComponents[i];
  }
}

Error PrepareRgbPattern(BlitJob& job, PixelPatternRecord& pattern, Point alignment) {
  const std::optional<RgbColor> color = ColorOfPattern(pattern);
  if (!color) return Error::kFailed;

  const int depth = job.destination.depth;
  const int side = depth == 32 ? 1 : 2;
  const TileLayout layout = {side, side, depth};
  return UseTile(job, pattern, alignment, layout, [&](ByteSpan tile) {
    uint32_t square[std::size(kDitherOrder)] = {ArgbOf(*color)};
    if (depth < 32) {
      const ColorTableHandle table = (*pattern.map)->colorTable;
      DitherIntoTable(*color, table);
      for (const int index : kDitherOrder) square[index] = (*table)->Entries()[index].value;
    }
    pixels::ExpandPixels(square, layout, tile);
    return Error::kNone;
  });
}

Error PrepareColorPattern(BlitJob& job, PixelPatternRecord& pattern, Point alignment) {
  const std::optional<PixelMapRecord> image = ImageOfPattern(pattern);
  if (!image) return Error::kFailed;

  const TileLayout layout = {image->bounds.Width(), image->bounds.Height(), job.destination.depth};
  const int mode = pattern.type == kDitheredPixelPattern ? kModeDitherFlag : kModeCopy;
  return UseTile(job, pattern, alignment, layout, [&](ByteSpan tile) {
    return ExpandColorPattern(DescribeBitsForBlit(*AsBitMap(&*image)), mode, job.destination, job.device, layout, tile);
  });
}

}  // namespace

std::optional<PixelMapRecord> ImageOfPattern(const PixelPatternRecord& pattern) {
  if (!pattern.map || !*pattern.map) return std::nullopt;
  PixelMapRecord image = **pattern.map;
  const int width = image.bounds.Width();
  const int height = image.bounds.Height();
  if (image.bounds.IsEmpty() || std::max(width, height) > INT16_MAX) return std::nullopt;

  const ByteSpan data = BytesOf(pattern.data);
  const int depth = DepthOf(pixels::DrawableFormat(image.pixelFormat, image.pixelSize));
  if (width * depth > 8 * image.RowBytes() || std::ssize(data) < height * image.RowBytes()) return std::nullopt;

  image.baseAddress = data.data();
  image.rowBytes = kPixelMapMark | image.RowBytes();
  image.version = kPixelsPlain;
  image.extension = nullptr;
  return image;
}

std::optional<RgbColor> ColorOfPattern(const PixelPatternRecord& pattern) {
  const std::span colors = EntriesOf(pattern.map ? (*pattern.map)->colorTable : nullptr);
  return colors.size() > kRgbPatternEntry ? std::optional(colors[kRgbPatternEntry].rgb) : std::nullopt;
}

Error PreparePatternForBlit(BlitJob& job, PixelPatternRecord& pattern, Point alignment) {
  switch (pattern.type) {
    case kFullPixelPattern:
    case kDitheredPixelPattern: return PrepareColorPattern(job, pattern, alignment);
    case kRgbPattern: return PrepareRgbPattern(job, pattern, alignment);
    default: return Error::kFailed;
  }
}

}  // namespace hvml::imaging
