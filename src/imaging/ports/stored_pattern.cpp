/*
 * Turns the bytes of a stored pixel pattern into a map, its pixels and its colours.
 * ParseStoredPattern drives the reader by offsets: the record first, then the map, the colour
 * table if the pixels aren't direct, and last the pixel bytes. The order matters because the pixel
 * length depends on the map and on where the colour table lies.
 */
#include "imaging/ports/stored_pattern.h"

namespace hvml::imaging {
namespace {

/// What the rows take, the last one whole even if the row bytes understate it.
Result<uint64_t> PixelBytesOf(const PixelMapRecord& map) {
  if (map.bounds.Width() < 0 || map.bounds.Height() < 0 || map.pixelSize < 0) return Error::kBadParameter;
  if (map.bounds.IsEmpty()) return 0;
  // With 10 pixels of 4 bits, 8 rows and 4 row bytes, the last row needs (40 + 7) / 8 = 5 bytes,
  // so the total is 7 * 4 + 5 = 33.
  const uint64_t lastRow =
      std::max<uint64_t>(map.RowBytes(), (uint64_t{1} * map.bounds.Width() * map.pixelSize + 7) / 8);
  return uint64_t{1} * (map.bounds.Height() - 1) * map.RowBytes() + lastRow;
}

}  // namespace

StoredPixelMap ReadStoredPixelMap(ByteReader& reader) {
  reader.Skip(sizeof(uint32_t));  // The base address.
  // Braced initializers run from left to right, so the members are read in stored order.
  const StoredPixelMap stored = {.map = {.rowBytes = reader.U16(),
                                         .bounds = reader.Rect(),
                                         .version = reader.I16(),
                                         .packType = reader.I16(),
                                         .packSize = reader.I32(),
                                         .horizontalResolution = reader.Fixed(),
                                         .verticalResolution = reader.Fixed(),
                                         .pixelType = reader.I16(),
                                         .pixelSize = reader.I16(),
                                         .componentCount = reader.I16(),
                                         .componentSize = reader.I16(),
                                         .pixelFormat = PixelFormat{reader.U32()}},
                                 .colorTableOffset = reader.U32()};
  reader.Skip(sizeof(uint32_t));  // The extension.
  return stored;
}

Result<StoredColorTable> ReadStoredColorTable(ByteReader& reader) {
  reader.Skip(sizeof(int32_t));  // The seed, which meant something only where the table was made.
  StoredColorTable table = {reader.U16()};
  // The count is stored less one, so -1 means no entries and is refused. Checking that the reader
  // holds them all comes before the allocation, so a large count without data reserves nothing.
  const int count = reader.I16() + 1;
  if (count < 1 || !reader.Holds(count, sizeof(ColorTableEntry))) return Error::kBadParameter;
  if (!table.entries.Resize(count)) return Error::kOutOfMemory;
  for (ColorTableEntry& entry : table.entries) entry = {reader.U16(), reader.Color()};
  return table;
}

Result<StoredPattern> ParseStoredPattern(ByteView resource, size_t recordBytes) {
  if (resource.size() < recordBytes) return Error::kBadParameter;
  ByteReader reader(resource);
  StoredPattern pattern = {.type = reader.I16()};
  const uint32_t mapOffset = reader.U32();
  const uint32_t pixelsOffset = reader.U32();
  reader.Skip(sizeof(uint32_t));  // The expanded data.
  pattern.expansionState = reader.I16();

  reader.Seek(mapOffset);
  const auto [map, colorsOffset] = ReadStoredPixelMap(reader);
  pattern.map = map;
  if (map.pixelType != kDirectPixels) {
    reader.Seek(colorsOffset);
    pattern.colors = TRY(ReadStoredColorTable(reader));
  }

  uint64_t pixelBytes = TRY(PixelBytesOf(map));
  // A colour table that follows the pixels marks their end: offsets 100 and 180 give 80 bytes even
  // if the rows need 64. The first comparison also keeps the subtraction from wrapping.
  if (colorsOffset > pixelsOffset && colorsOffset <= resource.size()) {
    pixelBytes = std::max<uint64_t>(pixelBytes, colorsOffset - pixelsOffset);
  }
  reader.Seek(pixelsOffset);
  pattern.pixels = reader.Bytes(pixelBytes);
  if (!reader.Ok()) return Error::kBadParameter;
  return pattern;
}

}  // namespace hvml::imaging
