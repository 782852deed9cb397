// A component of the host's own: a clock whose time moves only when the host steps it, so that a time base runs as
// fast as the host likes. The host registers it, lets a time base follow it, and reads the time that the base tells.
//
//   stepped_clock
#include <cstdio>
#include <cstdlib>

#include "hvml/clocks.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/library.h"
#include "hvml/media_layer.h"

using namespace hvml;

namespace {

constexpr FourCc kSteppedClock = "step"_cc;
constexpr FourCc kExampleManufacturer = "exmp"_cc;
constexpr TimeScale kTicksPerSecond = 60;

/// The clock's own call, beyond those of every clock: moves its time on by `ticks`.
inline constexpr ComponentCall<0x200, Error(int32_t ticks)> SteppedClockStep;

/// One instance's storage, which the component manager keeps for it between calls.
struct SteppedClock {
  int64_t ticks = 0;

  Error ReadTime(TimeRecord* time) {
    *time = {.value = ticks, .scale = kTicksPerSecond, .base = nullptr};
    return Error::kNone;
  }

  Error Step(int32_t more) {
    ticks += more;
    return Error::kNone;
  }

  // A time base tells its clock that it follows it; this clock has nothing to do about that.
  Error SetTimeBase(TimeBase) { return Error::kNone; }

  // A clock that makes no callbacks answers null, and the media layer then asks it for nothing more about them.
  TimeCallback NewCallback(TimeBase, uint16_t) { return nullptr; }
};

constexpr ComponentRow<SteppedClock> kRows[] = {
    Serves<ComponentOpen, OpenStorage<SteppedClock>>,
    Serves<ComponentClose, CloseStorage<SteppedClock>>,
    Answers<ComponentVersion, 0x00010000>,
    Serves<ClockReadTime, &SteppedClock::ReadTime>,
    Serves<ClockNewCallback, &SteppedClock::NewCallback>,
    Serves<ClockSetTimeBase, &SteppedClock::SetTimeBase>,
    Serves<SteppedClockStep, &SteppedClock::Step>,
};

int32_t SteppedClockEntry(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

bool Check(Error error, const char* what) {
  if (Failed(error)) std::fprintf(stderr, "stepped_clock: cannot %s (error %d)\n", what, static_cast<int>(error));
  return !Failed(error);
}

bool Run() {
  const ComponentKey key = {kClockComponentType, kSteppedClock, kExampleManufacturer, kClockRateIsConstant, 0};
  const Component component = RegisterComponentEntry(&key, SteppedClockEntry, 0, nullptr, nullptr, nullptr);
  if (component == ComponentId::kNone) return Check(Error::kOutOfMemory, "register the clock");

  ComponentInstance clock = ComponentId::kNone;
  const TimeBase base = MakeTimeBase();
  bool ran = Check(OpenInstanceOfComponent(component, &clock), "open the clock") && base &&
             Check(SetTimeBaseMasterClock(base, clock, nullptr), "let the time base follow the clock");
  if (ran) {
    SetTimeBaseRate(base, 2 * kFixedOne);
    // The base counts in its clock's ticks, twice as fast as the clock goes.
    for (int32_t step : {1, 10, 49}) {
      SteppedClockStep(clock, step);
      std::printf("%d\n", static_cast<int>(ReadTimeBaseTime(base, kTicksPerSecond, nullptr)));
    }
  }

  if (base) DestroyTimeBase(base);
  if (clock != ComponentId::kNone) CloseInstance(clock);
  UnregisterComponentEntry(component);
  return ran;
}

}  // namespace

int main() {
  if (!Check(InitializeMediaLayer(kStartWithoutSound), "start the library")) return EXIT_FAILURE;
  bool ran = Check(RegisterClientProcess(), "register the process");
  if (ran) {
    ran = Run();
    UnregisterClientProcess();
  }
  TerminateMediaLayer();
  return ran ? EXIT_SUCCESS : EXIT_FAILURE;
}
