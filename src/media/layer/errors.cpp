/*
 * Keeps the first failure as both the layer's last error and the process's sticky error, each
 * until it is cleared on its own, and reports every failure to the process's error routine.
 */
#include "media/errors.h"

#include "media/layer/globals.h"

namespace hvml::media {

// The answer is the kept error, which may be an earlier one than `error`.
Error SetMediaError(Error error) {
  if (!Failed(error)) return gMediaLayer.lastError;
  if (!Failed(gMediaLayer.lastError)) gMediaLayer.lastError = error;
  if (MediaProcessRecord* process = CurrentProcessRecord()) {
    if (!Failed(process->stickyError)) process->stickyError = error;
    // Called after both errors are stored, so the routine can already read them.
    if (process->errorRoutine) process->errorRoutine(error, process->errorRefCon);
  }
  return gMediaLayer.lastError;
}

Error PeekMediaError() { return gMediaLayer.lastError; }
// Clearing makes room for the next failure to be kept.
Error GetAndClearMediaError() { return std::exchange(gMediaLayer.lastError, Error::kNone); }

Error GetStickyMediaError() {
  const MediaProcessRecord* process = CurrentProcessRecord();
  return process ? process->stickyError : Error::kMoviesNotStarted;
}

void ClearStickyMediaError() {
  if (MediaProcessRecord* process = CurrentProcessRecord()) process->stickyError = Error::kNone;
}

void SetMediaErrorProc(MediaErrorRoutine* routine, Word refCon) {
  MediaProcessRecord* process = CurrentProcessRecord();
  if (!process) return;
  process->errorRoutine = routine;
  process->errorRefCon = refCon;
}

}  // namespace hvml::media
