// The media layer's state: its client process and its movies.
//
// Each process loads a library of its own, so the only process that can ever register is the one that this runs in.
#pragma once

#include "hvml/files.h"
#include "hvml/media_layer.h"
#include "support/buffer.h"

namespace hvml {

struct MediaProcessRecord {
  int32_t useCount = 1;  ///< Registrations that are not yet undone.
  bool tearingDown = false;
  bool disposed = false;  ///< Its contents are gone, and it is no longer found.
  Error stickyError = Error::kNone;
  MediaErrorRoutine* errorRoutine = nullptr;
  Word errorRefCon = 0;
  size_t movieTaskPosition = 0;  ///< The place in the movie table where the next movie task starts.
};

namespace media {

struct LostFileSearch;

struct MediaLayerGlobals {
  Error lastError = Error::kNone;
  MediaProcessRecord* process = nullptr;
  Buffer<Movie> movies;  ///< The live ones, oldest first.
  uint32_t libraryVersion = 0;
  FileSpec libraryResourceSpec = {};
  AtomContainer preferences = nullptr;  ///< Kept, purgeable, while nobody uses it.
  int32_t preferencesUseCount = 0;
  /// Entries of data references that files were known by: {count, four more bytes, ten bytes an entry}.
  Handle fileReferences = nullptr;
  /// Set while the user looks for a lost file.
  const LostFileSearch* lostFileSearch = nullptr;
};

extern MediaLayerGlobals gMediaLayer;

/// The library's own resource file must be the current one.
Error NewMediaLayerGlobals();
void ForgetMediaLayerGlobals();

Error RegisterClientProcess();
void UnregisterClientProcess();
MediaProcessRecord* CurrentProcessRecord();
MediaProcessRecord* FindProcessRecordByID(uint32_t processId);
void TearDownProcessRecord(MediaProcessRecord* process, TearDownPhase phase);
void TearDownProcessRecordsInRange(uintptr_t low, uintptr_t high, TearDownPhase phase);

Error GetStickyMediaError();
void ClearStickyMediaError();
void SetMediaErrorProc(MediaErrorRoutine* routine, Word refCon);

Error AddToMovieTable(Movie movie);
void UnregisterMovieGlobally(Movie movie);
int32_t FindMovieGlobalIndex(Movie movie);

}  // namespace media
}  // namespace hvml
