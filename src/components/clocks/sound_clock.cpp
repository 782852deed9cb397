// A clock that follows the sound output, so that a picture keeps in step with a device that runs fast or slow.
// Callbacks are left to a microsecond clock.
#include <windows.h>

#include <mmsystem.h>

#include "components/clocks/sound_time.h"
#include "core/critical_section.h"
#include "hvml/clocks.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/sound.h"
#include "support/result.h"
#include "support/time_units.h"

namespace hvml::clocks {
namespace {

constexpr int32_t kVersion = 0x00020000;

uint32_t Microseconds() { return timeGetTime() * kMicrosecondsPerMillisecond; }

/// Read by hosts and the timer, and reported to by the output's thread.
struct SharedTime {
  CriticalSection lock;
  SoundTime time;
};

struct SoundClock : DerivedStorage {
  SharedRecordUse<SharedTime> shared;

  static Error Open(ComponentInstance self) {
    SoundClock* clock = NewStorage<SoundClock>(self);
    if (!clock) return Error::kOutOfMemory;
    TRY(clock->shared.Acquire(self));
    return clock->OpenDelegate(kClockComponentType, kMicrosecondClock);
  }

  Error ReadTime(TimeRecord* time) const {
    CriticalSection::Guard guard(shared->lock);
    *time = {static_cast<int64_t>(shared->time.Read(Microseconds())), kMicrosecondsPerSecond, nullptr};
    return Error::kNone;
  }

  Error TakeReport(const int64_t* frames, SoundRate rate) const {
    CriticalSection::Guard guard(shared->lock);
    shared->time.Report(Microseconds(), *frames, rate);
    return Error::kNone;
  }
};

constexpr ComponentRow<SoundClock> kRows[] = {
    Serves<ComponentOpen, &SoundClock::Open>,
    Serves<ComponentClose, CloseStorage<SoundClock>>,
    Answers<ComponentVersion, kVersion>,
    Serves<ClockReadTime, &SoundClock::ReadTime>,
    Serves<ReportOutputPosition, &SoundClock::TakeReport>,
};

}  // namespace

extern "C" int32_t SoundClockComponent(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::clocks
