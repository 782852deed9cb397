/*
 * Writes images and pixel patterns into the current recording as a pixel map header followed by
 * rows packed one by one. Images are first copied into a 32-bit world, so sources of different
 * depths are recorded alike; patterns keep their own depth and carry a color table. A pattern must
 * have passed IsRecordable before its data is written. Failures in writing stay in the imaging
 * error, which the row loop checks.
 */
#include "imaging/pictures/recorded_images.h"

#include "core/low_memory/low_memory.h"
#include "imaging/color/color_tables.h"
#include "imaging/error.h"
#include "imaging/pictures/pixel_rows.h"
#include "imaging/pictures/recording.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/scopes.h"
#include "imaging/shapes/pattern_expansion.h"
#include "imaging/transfer/bit_transfer.h"
#include "imaging/transfer/color_scopes.h"
#include "imaging/worlds/worlds.h"

namespace hvml::imaging {
namespace {

constexpr uint32_t kBaseAddressPlaceholder = 0xFF;
constexpr int16_t kRecordedBitsVersion = 1;

void WritePixelMapHeader(const PixelMapRecord& map, int16_t version) {
  WritePictureFields(map.rowBytes, map.bounds, version, map.packType, map.packSize, map.horizontalResolution,
                     map.verticalResolution, map.pixelType, map.pixelSize, map.componentCount, map.componentSize,
                     static_cast<uint32_t>(map.pixelFormat), ToWords(map.colorTable), ToWords(map.extension));
}

/// A pattern is always read with a table, so one that needs none gets the least there is.
void WritePatternColors(const PixelMapRecord& map) {
  // Patterns deeper than 8 bits count as having no table and get a single white entry. The count
  // is stored as the last index: 256 entries give 255, and the single entry gives 0.
  const std::span<const ColorTableEntry> entries = EntriesOf(map.pixelSize <= 8 ? map.colorTable : nullptr);
  if (entries.empty()) return WritePictureFields(kFirstFreeSeed, uint16_t{0}, int16_t{0}, uint16_t{0}, kWhiteRgb);
  WritePictureFields((*map.colorTable)->seed, (*map.colorTable)->flags, static_cast<int16_t>(entries.size() - 1));
  WritePictureWords({reinterpret_cast<const int16_t*>(entries.data()), entries.size_bytes() / sizeof(int16_t)});
}

void WritePixelRows(const PixelMapRecord& map) {
  const RowLayout layout = RowLayout::Of(map);
  RowPacker packer;
  const uint8_t* row = PixelAddressOf(map);
  // Stops at the first failed write instead of packing the remaining rows for nothing.
  for (int y = 0; y < map.bounds.Height() && !Failed(ImagingError()); ++y, row += layout.rowBytes) {
    const ByteView stored = packer.Pack(layout, {row, layout.rowBytes});
    if (stored.empty()) return SetImagingError(Error::kOutOfMemory);
    WritePictureBytes(stored);
  }
}

bool SameColors(ColorTableHandle a, ColorTableHandle b) {
  const std::span entries = EntriesOf(a);
  // Seeds are left out, so separate tables with equal colors match. The flags are read only once
  // both tables are known to have entries, which also rules out null handles.
  return std::ranges::equal(entries, EntriesOf(b)) && (entries.empty() || (*a)->flags == (*b)->flags);
}

Result<OwnedWorld> CopyInto32Bits(const BitMapRecord* source, const Rect& rect, int16_t mode) {
  OwnedWorld world;
  TRY(MakeOffscreenWorld(world.Out(), PixelFormat::kArgb, &rect, nullptr, nullptr, 0));
  const PlainColorsScope plainColors;
  // Puts the highlight flags back afterwards, in case the transfer changes them.
  const ScopedValue keepHighlighting(gLowMemory.highlightModeFlags, gLowMemory.highlightModeFlags);
  // Both rectangles are the same, so nothing is scaled here. Only the dither flag is applied; the
  // full mode is recorded with the image, to take effect when it is played.
  TransferPixelsWithDeepMask(source, nullptr, PortBits(world.Get()), &rect, nullptr, &rect, mode & kModeDitherFlag,
                             nullptr);
  TRY(ImagingError());
  return world;
}

}  // namespace

bool IsRecordable(const PixelPatternRecord& pattern) {
  // WritePixelPatternData dereferences this color, or the image below, without a check of its own.
  if (pattern.type == kRgbPattern) return ColorOfPattern(pattern).has_value();
  return (pattern.type == kFullPixelPattern || pattern.type == kDitheredPixelPattern) && ImageOfPattern(pattern);
}

bool PixelPatternsEqual(const PixelPatternRecord& a, const PixelPatternRecord& b) {
  // The map's fields before colorTable are compared as bytes, and the tables by content, since
  // equal patterns may hold different table handles.
  return a.type == b.type && a.fallback == b.fallback && std::ranges::equal(BytesOf(a.data), BytesOf(b.data)) &&
         std::memcmp(*a.map, *b.map, offsetof(PixelMapRecord, colorTable)) == 0 &&
         SameColors((*a.map)->colorTable, (*b.map)->colorTable);
}

void WritePixelPatternData(const PixelPatternRecord& pattern) {
  WritePictureFields(pattern.type, pattern.fallback);
  if (pattern.type == kRgbPattern) return WritePictureFields(*ColorOfPattern(pattern));

  PixelMapRecord map = *ImageOfPattern(pattern);
  // Set on a local copy, so the pattern itself is unchanged, and before the header, which must
  // name the packing that the rows use.
  map.packType = PackTypeForRecording(map);
  WritePixelMapHeader(map, kPixelsPlain);
  WritePatternColors(map);
  WritePixelRows(map);
}

Error RecordBitsInPicture(const BitMapRecord* source, const Rect& from, const Rect& to, int16_t mode,
                          RegionHandle mask) {
  if (from.IsEmpty() || !RecordColorStateInPicture()) return Error::kNone;
  // Copied before the opcode is written, so running out of memory here leaves no unfinished image
  // in the picture.
  const OwnedWorld world = TRY(CopyInto32Bits(source, from, mode));
  PixelMapRecord map = **world.Get()->pixelMap;
  map.packType = PackTypeForRecording(map);

  WritePictureItem(mask ? kOpDirectBitsRegion : kOpDirectBitsRect, kBaseAddressPlaceholder);
  WritePixelMapHeader(map, kRecordedBitsVersion);
  WritePictureFields(from, to, mode);
  // The opcode chosen above announces the region, which has to stand between the mode and the
  // rows.
  if (mask) WritePictureRegion(mask);
  WritePixelRows(map);
  return Error::kNone;
}

}  // namespace hvml::imaging
