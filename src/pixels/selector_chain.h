// The engine's extension point: clients may take over any class of job before the built-in selector sees it.
#pragma once

#include "pixels/blit_job.h"

namespace hvml::pixels {

enum class BlitClass : uint32_t {
  kCopy,
  kMaskedCopy,
  kFill,
  kMaskedFill,
  kConvertingCopy,
  kLine,
  kSpanFill,
  kCount,
};

/// Takes a job by storing its rowRoutine and answering true.
using BlitSelector = bool (*)(BlitJob& job, void* clientWord);

struct BlitSelectorEntry {
  BlitSelector selector;
  /// Runs after the rows of a job that the selector took. May be null.
  CompletionRoutine completion;
  BlitClass blitClass;
  void* clientWord;
};

/// Asks the clients of a class, the newest first. `builtIn` chooses the row routine of a job that none of them takes.
void RunBlitSelectorChain(BlitJob& job, BlitClass blitClass, RowRoutine (*builtIn)(BlitJob& job));

/// Whoever made the job calls this once all of its rows are drawn.
void RunBlitCompletionRoutine(BlitJob& job);

/// False for an unknown class, or when there is no room.
bool InsertBlitSelector(const BlitSelectorEntry& entry);
/// Removes the newest entry of the class with this selector; false when there is none.
bool RemoveBlitSelector(BlitSelector selector, BlitClass blitClass);

/// While they are disabled, the clients keep their places and are not asked.
void EnableClientSelectors(bool enabled);
bool ClientSelectorsEnabled();

void ForgetBlitSelectors();

}  // namespace hvml::pixels
