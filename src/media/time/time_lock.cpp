/*
 * Keeps the one recursive section and two counters, which change while it is held; when the
 * outermost change ends, the postponed callbacks run before its own lock goes.
 */
#include "media/time/time_lock.h"

#include "core/critical_section.h"
#include "media/time/callbacks.h"

namespace hvml::media {
namespace {

CriticalSection gSection;
int gLockDepth = 0;
int gChangeDepth = 0;

}  // namespace

TimeLock::TimeLock() {
  gSection.Enter();
  ++gLockDepth;
}

TimeLock::~TimeLock() {
  --gLockDepth;
  gSection.Leave();
}

TimeChange::TimeChange() { ++gChangeDepth; }

TimeChange::~TimeChange() {
  if (--gChangeDepth == 0) RunPostponedCallbacks();
}

bool TimeChange::InProgress() { return gChangeDepth > 0; }

// Both depths are taken and zeroed before the first Leave, since another thread may then count its
// own.
TimeUnlock::TimeUnlock() : lockDepth_(std::exchange(gLockDepth, 0)), changeDepth_(std::exchange(gChangeDepth, 0)) {
  for (int level = 0; level < lockDepth_; ++level) gSection.Leave();
}

TimeUnlock::~TimeUnlock() {
  for (int level = 0; level < lockDepth_; ++level) gSection.Enter();
  gLockDepth = lockDepth_;
  gChangeDepth = changeDepth_;
}

}  // namespace hvml::media
