// Registering the process, and tearing down all that it made.
#include <windows.h>

#include "core/handles.h"
#include "media/files/open_files.h"
#include "media/layer/globals.h"
#include "media/records/movies.h"
#include "media/time/callbacks.h"
#include "media/time/time_bases.h"

namespace hvml::media {
namespace {

/// Newest first. Disposing of one movie may dispose of others that its handlers made.
void DisposeAllMovies() {
  // A reference, so that the loop sees the table shrink. If disposing of the last of five movies
  // takes two others with it, two are left, and the loop goes on from the second instead of
  // reading beyond the end.
  const Buffer<Movie>& movies = gMediaLayer.movies;
  for (size_t left = movies.size(); left > 0; left = std::min(left - 1, movies.size())) DisposeMovie(movies[left - 1]);
}

void DisposeContents(MediaProcessRecord& process) {
  // A call that comes in while the contents are being disposed of, or afterwards, does nothing.
  if (std::exchange(process.tearingDown, true)) return;
  DisposeAllMovies();
  DestroyAllTimeBases();
  CloseAllMovieFiles();
  DropWaitingCallbacks();
  // Set last, so that CurrentProcessRecord still finds the process while its movies and files go.
  process.disposed = true;
}

}  // namespace

Error RegisterClientProcess() {
  if (MediaProcessRecord* process = CurrentProcessRecord()) {
    ++process->useCount;
    return Error::kNone;
  }
  gMediaLayer.process = NewObject<MediaProcessRecord>();
  return gMediaLayer.process ? Error::kNone : Error::kOutOfMemory;
}

void UnregisterClientProcess() {
  gMediaLayer.lastError = Error::kNone;
  MediaProcessRecord* process = CurrentProcessRecord();
  // An unregistration in the midst of a teardown must not free the record that the teardown is
  // using.
  if (!process || --process->useCount > 0 || process->tearingDown) return;
  TearDownProcessRecord(process, TearDownPhase::kDisposeContents);
  TearDownProcessRecord(process, TearDownPhase::kFreeRecord);
}

MediaProcessRecord* CurrentProcessRecord() {
  MediaProcessRecord* process = gMediaLayer.process;
  return process && !process->disposed ? process : nullptr;
}

MediaProcessRecord* FindProcessRecordByID(uint32_t processId) {
  return processId == GetCurrentProcessId() ? CurrentProcessRecord() : nullptr;
}

void TearDownProcessRecord(MediaProcessRecord* process, TearDownPhase phase) {
  if (!process) return;
  if (phase != TearDownPhase::kFreeRecord) return DisposeContents(*process);
  // The shared pointer is dropped before the record is freed, so it never points at freed memory.
  if (gMediaLayer.process == process) gMediaLayer.process = nullptr;
  DisposeObject(process);
}

void TearDownProcessRecordsInRange(uintptr_t low, uintptr_t high, TearDownPhase phase) {
  const auto address = reinterpret_cast<uintptr_t>(gMediaLayer.process);
  // Both bounds are exclusive. Without a process the address is 0, which is never above `low`.
  if (low < address && address < high) TearDownProcessRecord(gMediaLayer.process, phase);
}

}  // namespace hvml::media
