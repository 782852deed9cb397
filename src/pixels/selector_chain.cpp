#include "pixels/selector_chain.h"

#include "support/buffer.h"

namespace hvml::pixels {
namespace {

struct BlitSelectorChain {
  Buffer<BlitSelectorEntry> entries;  ///< Of all classes, the newest first.
  bool enabled = true;
};

BlitSelectorChain gChain;

}  // namespace

void RunBlitSelectorChain(BlitJob& job, BlitClass blitClass, RowRoutine (*builtIn)(BlitJob& job)) {
  // By index and by value: a selector may change the chain.
  for (size_t index = 0; gChain.enabled && index < gChain.entries.size(); ++index) {
    const BlitSelectorEntry entry = gChain.entries[index];
    if (entry.blitClass == blitClass && entry.selector(job, entry.clientWord)) {
      job.completion = entry.completion;
      return;
    }
  }
  job.rowRoutine = builtIn(job);
}

void RunBlitCompletionRoutine(BlitJob& job) {
  // The routine is read anew each time, since it may put another in its place.
  while (job.completion) {
    if (job.completion(job.completionArgument)) job.completion = nullptr;
  }
}

bool InsertBlitSelector(const BlitSelectorEntry& entry) {
  return entry.blitClass < BlitClass::kCount && gChain.entries.Insert(0, entry);
}

bool RemoveBlitSelector(BlitSelector selector, BlitClass blitClass) {
  const auto found = std::find_if(gChain.entries.begin(), gChain.entries.end(), [&](const BlitSelectorEntry& entry) {
    return entry.selector == selector && entry.blitClass == blitClass;
  });
  if (found == gChain.entries.end()) return false;
  gChain.entries.Erase(found - gChain.entries.begin());
  return true;
}

void EnableClientSelectors(bool enabled) { gChain.enabled = enabled; }

bool ClientSelectorsEnabled() { return gChain.enabled; }

void ForgetBlitSelectors() { gChain = {}; }

}  // namespace hvml::pixels
