/*
 * Brings the manager's shared state up and takes it down again. Starting publishes the globals,
 * then makes the work regions, and registers for shutdown last. Stopping releases what is held,
 * whereas forgetting resets the state without releasing the regions.
 */
#include "compression/manager/startup.h"

#include "compression/index_tables/table_cache.h"
#include "compression/manager/globals.h"
#include "compression/manager/pixel_format_registry.h"
#include "compression/search/codec_search.h"
#include "compression/sequences/sequence.h"
#include "compression/transfer/raw_transfer.h"
#include "core/memory/memory.h"
#include "hvml/low_memory.h"
#include "hvml/regions.h"
#include "imaging/blocks.h"

namespace hvml::compression {
namespace {

constexpr Rect kWholePlane = {INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX};

void ImageCompressionRangeRoutine(uintptr_t first, uintptr_t last) {
  ReleaseImageCompressionObjectsInRange(reinterpret_cast<void*>(first), reinterpret_cast<void*>(last));
}

// Regions that exist already are kept, so a repeated start allocates nothing new; the wide-open
// one is set to the whole plane each time.
Error MakeWorkRegions() {
  for (RegionHandle* region : {&gGlobals.wideOpenRegion, &gGlobals.scratchRegion}) {
    if (!*region) *region = AllocEmptyRegion();
    if (!*region) return Error::kOutOfMemory;
  }
  SetRegionToRect(gGlobals.wideOpenRegion, &kWholePlane);
  return Error::kNone;
}

}  // namespace

Error StartImageCompressionManager() {
  SetCompressionManagerGlobals(&gGlobals);
  gGlobals.compressedPixelsRoutine = RoutineOf(hvml::DrawCompressedPixels);
  RegisterStandardPixelFormats();
  // Without both regions the start ends here, and no shutdown routine is registered.
  TRY(MakeWorkRegions());
  return memory::RegisterShutdownRoutine(ImageCompressionRangeRoutine, memory::ShutdownOrder::kImageCompression);
}

void StopImageCompressionManager() {
  CloseRawTransferInstance();
  // Both globals are null before the regions go, which makes a later start allocate fresh ones.
  imaging::ReleaseHandles(std::exchange(gGlobals.wideOpenRegion, nullptr),
                          std::exchange(gGlobals.scratchRegion, nullptr));
  UnregisterAllPixelFormats();
  DropUnusedIndexTables();
}

void ForgetImageCompressionManager() {
  // This overwrites the region handles without releasing them, so it suits only a state whose
  // memory is already gone or no longer matters.
  gGlobals = {};
  ForgetSequences();
  ForgetCodecSearch();
  ForgetRawTransfer();
  ForgetIndexTableCache();
}

void ReleaseImageCompressionObjectsInRange(const void* start, const void* end) {
  // Purged tables are dropped whatever the range is; only the sequences are chosen by it.
  DropPurgedIndexTables();
  DisposeSequencesInRange(start, end);
}

}  // namespace hvml::compression
