/*
 * Sets up and clears the state that the media layer shares, and keeps its table of movies. Setting
 * up gives the core the address of the last error and installs a close guard and a shutdown
 * routine; forgetting withdraws the address and the guard before it resets the state.
 */
#include "media/layer/globals.h"

#include "core/dispatch/dispatcher.h"
#include "core/handles.h"
#include "core/memory/memory.h"
#include "hvml/resources.h"
#include "media/editing/file_references.h"
#include "media/layer/utilities.h"
#include "media/time/callbacks.h"
#include "media/time/time_bases.h"
#include "storage/files/file_layer.h"
#include "support/byte_reader.h"

namespace hvml::media {
namespace {

constexpr uint32_t kVersionWithoutResource = 0x02102001;

uint32_t ReadLibraryVersion() {
  // The resource manager has turned it into host order.
  const uint32_t version = ByteReader(BytesOf(ResourceByTypeAndIdInCurrentFile("vers"_cc, 1))).Little<uint32_t>();
  return version != 0 ? version : kVersionWithoutResource;
}

// The record must outlive its contents, as disposing of them still uses it, so it is freed in a
// second pass.
void MediaLayerShutdownRoutine(uintptr_t first, uintptr_t last) {
  TearDownProcessRecordsInRange(first, last, TearDownPhase::kDisposeContents);
  TearDownProcessRecordsInRange(first, last, TearDownPhase::kFreeRecord);
}

}  // namespace

MediaLayerGlobals gMediaLayer;

Error NewMediaLayerGlobals() {
  core::SetMediaErrorWord(&gMediaLayer.lastError);
  FileSpecFromRefNum(CurrentResourceFileRefNum(), &gMediaLayer.libraryResourceSpec);
  gMediaLayer.libraryVersion = ReadLibraryVersion();
  files::InstallCloseGuard(GuardFileInUseByMovies);
  return memory::RegisterShutdownRoutine(MediaLayerShutdownRoutine, memory::ShutdownOrder::kMedia);
}

void ForgetMediaLayerGlobals() {
  core::SetMediaErrorWord(nullptr);
  files::InstallCloseGuard(nullptr);
  gMediaLayer = {};
  ForgetTimeBases();
  DropWaitingCallbacks();
}

// New movies go to the end, which keeps the table oldest first.
Error AddToMovieTable(Movie movie) { return gMediaLayer.movies.Push(movie) ? Error::kNone : Error::kOutOfMemory; }

void UnregisterMovieGlobally(Movie movie) {
  // Ordinals start at 1 and 0 means absent, so a movie that is not in the table is passed over.
  if (const int32_t index = FindMovieGlobalIndex(movie)) gMediaLayer.movies.Erase(index - 1);
}

int32_t FindMovieGlobalIndex(Movie movie) { return OrdinalOf(movie, gMediaLayer.movies); }

}  // namespace hvml::media
