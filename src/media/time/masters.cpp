// The life of a time base, and what drives it.
#include "core/handles.h"
#include "hvml/components.h"
#include "media/layer/globals.h"
#include "media/time/callbacks.h"
#include "media/time/rescale.h"
#include "media/time/time_base_record.h"
#include "media/time/time_bases.h"
#include "media/time/time_lock.h"
#include "support/result.h"

namespace hvml::media {
namespace {

// Counts the proposed master and those above it: a chain of 10 is accepted, one of 11 is refused.
constexpr int kLongestMasterChain = 10;

// DestroyTimeBase takes a pointer for a base only while it is in this list.
std::vector<TimeBase> gTimeBases;

// Prefers the microsecond clock and falls back on the tick clock. As the constant-rate flag is
// both the wanted value and the mask, a clock without it does not match.
Component FindDefaultClock() {
  for (const FourCc subtype : {kMicrosecondClock, kTickClock}) {
    const ComponentKey key = {kClockComponentType, subtype, kOwnManufacturer, kClockRateIsConstant,
                              kClockRateIsConstant};
    if (const Component clock = NextMatchingComponent(ComponentId::kNone, &key); clock != ComponentId::kNone) {
      return clock;
    }
  }
  return ComponentId::kNone;
}

void TakeClock(TimeBaseRecord& base, Component component, ComponentInstance clock, bool borrowed) {
  Fixed rate = 0;
  base.clock = clock;
  base.clockComponent = component;
  base.clockBorrowed = borrowed;
  // Only the success of the call matters here: GetTimeBaseEffectiveRate reads the rate afresh, and
  // counts it as one for a clock that cannot tell.
  base.clockHasRate = !Failed(ClockReadRate(clock, &rate));
  ClockSetTimeBase(clock, &base);
}

// A borrowed instance stays open and is only told that it has no base any more, while one that the
// base opened is closed. Until it gets another master, the base stands still.
void ReleaseMaster(TimeBaseRecord& base) {
  if (base.masterBase) std::erase(base.masterBase->slaves, &base);
  if (base.clockBorrowed) {
    ClockSetTimeBase(base.clock, nullptr);
  } else if (base.clock != ComponentId::kNone) {
    CloseInstance(base.clock);
  }
  base.masterBase = nullptr;
  base.clock = base.clockComponent = ComponentId::kNone;
  base.clockBorrowed = base.clockHasRate = false;
}

// Slaves keep their times in the scale of the root's clock, so a change goes down the whole tree.
// From 600 to 1000 a time of 3 becomes 5, but an open bound stays as it is.
void AdoptScale(TimeBaseRecord& base, TimeScale scale) {
  for (int64_t* time : {&base.masterTime, &base.offset, &base.currentTime}) {
    *time = RescaleWideTime(*time, base.scale, scale);
  }
  for (int64_t* bound : {&base.startTime, &base.stopTime}) *bound = RescaleBound(*bound, base.scale, scale);
  if (base.holdUntil) base.holdUntil = RescaleWideTime(*base.holdUntil, base.scale, scale);
  base.scale = scale;
  for (const TimeBase slave : base.slaves) AdoptScale(*slave, scale);
}

void RestartFromMaster(TimeBaseRecord& base, const TimeRecord* slaveZero) {
  TimeRecord now = {0, base.Root().scale};
  if (base.clock != ComponentId::kNone) ClockReadTime(base.clock, &now);
  AdoptScale(base, now.scale);
  // A hold waits for a time of the master that it had.
  base.holdUntil.reset();

  const TimeRecord zero = slaveZero ? *slaveZero : TimeRecord{};
  const int64_t zeroTime = zero.scale != 0 ? RescaleWideTime(zero.value, zero.scale, base.scale) : zero.value;
  // With a zero of 600 at scale 600 and a clock at scale 1000, the offset becomes -1000.
  // ChangeMaster then sets the old time, which replaces this offset unless kTimeBaseTimeIsFixed
  // makes Jump do nothing.
  base.offset = WrappingSubtract<int64_t>(0, zeroTime);
}

/// Has `connect` give the base its new master, and carries its time and its callbacks over.
void ChangeMaster(TimeBaseRecord& base, const TimeRecord* slaveZero, auto connect) {
  // The time must be read while the old master can still be asked, and the callbacks must leave
  // the old clock before ReleaseMaster closes it.
  TimeRecord time;
  ReadTimeBaseTime(&base, 0, &time);
  DetachClockCallbacks(base);
  ReleaseMaster(base);

  connect();
  RestartFromMaster(base, slaveZero);
  SetTimeBaseTime(&base, &time);
  AttachClockCallbacks(base);
  NotifyBoundsChange(base, true, true);
  NotifyTimeJump(base);
  NotifyRateChange(base);
}

// Refuses the base itself and any master that already follows it, since Root() and ReadMaster
// climb the chain recursively and would never return from a ring.
bool MayFollow(TimeBase base, TimeBase master) {
  for (int length = 0; master; master = master->masterBase) {
    if (master == base || ++length > kLongestMasterChain) return false;
  }
  return true;
}

}  // namespace

TimeBase MakeTimeBase() {
  const Component component = FindDefaultClock();
  if (!CurrentProcessRecord() || component == ComponentId::kNone) return nullptr;
  const TimeBase base = NewObject<TimeBaseRecord>();
  if (!base) return nullptr;

  // If the clock does not open, the caller still gets a base, which stands still until it is given
  // a master.
  const ComponentInstance clock = OpenInstanceOrZero(component);
  TimeChange change;
  if (clock != ComponentId::kNone) TakeClock(*base, component, clock, false);
  UpdateTimeBaseTime(*base);
  gTimeBases.push_back(base);
  return base;
}

void DestroyTimeBase(TimeBase base) {
  TimeLock lock;
  // Null, or a base that was already destroyed, is not in the list and ends here.
  if (std::erase(gTimeBases, base) == 0) return;
  while (!base->callbacks.empty()) DisposeTimeCallback(base->callbacks.back());

  TimeChange change;
  DetachClockCallbacks(*base);
  // The slaves outlive their master: they keep their last time and have nothing to drive them.
  for (const TimeBase slave : base->slaves) slave->masterBase = nullptr;
  ReleaseMaster(*base);
  DisposeObject(base);
}

void DestroyAllTimeBases() {
  TimeLock lock;
  while (!gTimeBases.empty()) DestroyTimeBase(gTimeBases.back());
}

// Drops the list alone, without destroying the bases or closing their clocks.
void ForgetTimeBases() { gTimeBases = {}; }

TimeBase GetTimeBaseMasterBase(TimeBase base) { return base ? base->masterBase : nullptr; }
ComponentInstance GetTimeBaseMasterClock(TimeBase base) { return base ? base->clock : ComponentId::kNone; }

Error SetTimeBaseMasterClock(TimeBase base, ComponentId clock, const TimeRecord* slaveZero) {
  if (!base) return Error::kBadParameter;
  if (clock == ComponentId::kNone) clock = FindDefaultClock();
  if (clock == ComponentId::kNone) return Error::kNone;

  ComponentKey key = {};
  TRY(DescribeComponent(clock, &key, nullptr, nullptr, nullptr));
  // The description hands back the component's own id in flagsMask. If that equals what the caller
  // passed, it was a component and the base opens its own instance; otherwise it was an instance,
  // which stays the caller's.
  const Component component{key.flagsMask};
  bool borrowed = clock != component;
  if (!borrowed) TRY(OpenInstanceOfComponent(component, &clock));

  TimeChange change;
  // Handed the very instance that it has, the base must not close it.
  if (clock == base->clock) borrowed = std::exchange(base->clockBorrowed, true);
  // For an instance that the base already has, ReleaseMaster sees it as borrowed and leaves it
  // open, and TakeClock then restores the ownership saved in `borrowed`.
  ChangeMaster(*base, slaveZero, [&] { TakeClock(*base, component, clock, borrowed); });
  return Error::kNone;
}

void SetTimeBaseMasterBase(TimeBase base, TimeBase master, const TimeRecord* slaveZero) {
  TimeChange change;
  if (!base || !master || !MayFollow(base, master)) return;
  ChangeMaster(*base, slaveZero, [&] {
    base->masterBase = master;
    master->slaves.insert(master->slaves.begin(), base);
  });
}

}  // namespace hvml::media
