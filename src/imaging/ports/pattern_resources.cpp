/*
 * Builds new pixel patterns and colour cursors from stored resources, and hands out classic
 * cursors and pictures as the resource handles themselves. For the colour kinds, LoadedResource
 * brings the bytes in, ParseStoredPattern reads them, and LoadRecord copies each part into a
 * handle of its own, so the result does not depend on the resource afterwards. Until the record is
 * complete, its parts sit in owners that free them on an early return.
 */
#include "imaging/ports/pattern_resources.h"

#include "hvml/resources.h"
#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/error.h"
#include "imaging/ports/patterns.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/ports/stored_pattern.h"

namespace hvml::imaging {
namespace {

constexpr int32_t kUnexpandedDataBytes = 2;

// A missing resource does not always leave an error behind, so a null handle without one becomes
// kResourceNotFound.
Result<Handle> LoadedResource(FourCc type, int16_t id) {
  const Handle resource = ResourceByTypeAndIdInChain(type, id);
  if (!resource) return Failed(LastResourceError()) ? LastResourceError() : Error::kResourceNotFound;
  LoadResourceDataForHandle(resource);
  TRY(LastResourceError());
  return resource;
}

/// Null when there is no room.
PixelMapHandle MakeMap(const StoredPattern& stored) {
  OwnedPixelMap map(AllocateRecordHandle<PixelMapRecord>());
  if (!map) return nullptr;
  **map.Get() = stored.map;
  if (stored.colors.entries.empty()) return map.Take();

  const ColorTableHandle colors =
      AllocColorTable(stored.colors.entries.size(), NextColorTableSeed(), stored.colors.flags);
  if (!colors) return nullptr;
  std::ranges::copy(stored.colors.entries, (*colors)->Entries().begin());
  (*map.Get())->colorTable = colors;
  return map.Take();
}

/// Makes the fields that a pixel pattern and a colour cursor share. The rest of the record is as stored.
template <typename Record>
Result<Record**> LoadRecord(FourCc type, int16_t id) {
  const Handle resource = TRY(LoadedResource(type, id));
  // The resource's bytes are still being copied while new handles are allocated, so they must not
  // move before the function returns.
  const HandleLock lock(resource);
  const StoredPattern stored = TRY(ParseStoredPattern(BytesOf(resource), sizeof(Record)));

  OwnedHandle handle(memory::MakeHandleFromBytes(resource.Data(), sizeof(Record)));
  OwnedPixelMap map(MakeMap(stored));
  OwnedHandle pixels(memory::MakeHandleFromBytes(stored.pixels.data(), stored.pixels.size()));
  OwnedHandle expandedData(AllocateClearedHandle(kUnexpandedDataBytes));
  if (!handle || !map || !pixels || !expandedData) return Error::kOutOfMemory;

  // Nothing below can fail. The handle fields still hold raw resource bytes, which these
  // assignments replace with real handles.
  Record& record = *handle.Get().Data<Record>();
  record.type = stored.type;
  record.map = map.Take();
  record.data = pixels.Take();
  record.expandedData = expandedData.Take();
  record.expansionState = stored.expansionState;
  record.expandedMap = nullptr;
  return handle.Take().As<Record>();
}

Result<PixelPatternHandle> LoadPattern(int16_t id) {
  OwnedPixelPattern pattern(TRY(LoadRecord<PixelPatternRecord>("ppat"_cc, id)));
  PixelPatternRecord& record = **pattern.Get();
  // The stored expansion state is passed over, since the new record has no expanded pixels yet.
  record.expansionState = kPatternNotExpanded;
  record.expandedMap = AllocateClearedHandle(kExpandedMapBytes);
  if (!record.expandedMap) return Error::kOutOfMemory;
  return pattern.Take();
}

}  // namespace

PixelPatternHandle LoadPixelPatternResource(int16_t id) { return ValueOrReport(LoadPattern(id)); }

ColorCursorHandle LoadColorCursorResource(int16_t id) {
  const ColorCursorHandle cursor = ValueOrReport(LoadRecord<ColorCursorRecord>("crsr"_cc, id));
  // A fresh seed for each load keeps two cursors from the same resource distinct.
  if (cursor) (*cursor)->seed = NextColorTableSeed();
  return cursor;
}

void DisposeColorCursor(ColorCursorHandle cursor) {
  if (!cursor) return;
  // The map goes through FreePixelMapHandle because it owns a colour table as well.
  FreePixelMapHandle((*cursor)->map);
  ReleaseHandles((*cursor)->data, (*cursor)->expandedData, cursor);
}

CursorHandle LoadCursorResource(int16_t id) { return ResourceByTypeAndIdInChain("CURS"_cc, id).As<CursorRecord>(); }
PictureHandle LoadPictureResource(int16_t id) { return ResourceByTypeAndIdInChain("PICT"_cc, id).As<PictureRecord>(); }

}  // namespace hvml::imaging
