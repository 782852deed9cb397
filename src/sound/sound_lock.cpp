/*
 * Builds the sound lock from one recursive section and two counters, which tell SoundUnlock how
 * many levels to release and take back.
 */
#include "sound/sound_lock.h"

#include "core/critical_section.h"

namespace hvml::sound {
namespace {

CriticalSection gSection;
// These two belong to the thread that holds the lock.
int gDepth = 0;
int gDeviceDepth = 0;

}  // namespace

SoundLock::SoundLock() {
  gSection.Enter();
  ++gDepth;
}

SoundLock::~SoundLock() {
  --gDepth;
  gSection.Leave();
}

bool SoundLock::Nested() { return gDepth > 1; }

// The base has taken the lock by now, and lets it go only after the destructor's decrement.
DeviceLock::DeviceLock() { ++gDeviceDepth; }

DeviceLock::~DeviceLock() { --gDeviceDepth; }

// The depth is saved and zeroed before the first Leave, since after the last one the counter
// belongs to another thread.
SoundUnlock::SoundUnlock() : depth_(gDeviceDepth > 0 ? 0 : std::exchange(gDepth, 0)) {
  for (int i = 0; i < depth_; ++i) gSection.Leave();
}

SoundUnlock::~SoundUnlock() {
  for (int i = 0; i < depth_; ++i) gSection.Enter();
  gDepth += depth_;
}

void Doze() {
  SoundUnlock unlock;
  SleepEx(1, TRUE);
}

}  // namespace hvml::sound
