/*
 * Numbers the frames of a chain and lets them go one at a time. The clock is made when the first
 * frame is scheduled, which gets time 1, and it is set to the count of frames released, so the
 * first release makes that frame due. A release therefore needs an earlier ScheduleNextInChain,
 * which makes the clock.
 */
#include "compression/sequences/chain_clock.h"

#include "hvml/clocks.h"
#include "hvml/components.h"

namespace hvml::compression {
namespace {

constexpr TimeScale kFrames = 1;

Error MakeSequenceTimeBase(SequenceChain& chain) {
  chain.timeBase = MakeTimeBase.KeepingError();
  chain.clock = OpenFirstWorkingComponentOrZero(kClockComponentType, kCodecClock);
  if (!chain.timeBase || chain.clock == ComponentInstance::kNone ||
      Failed(SetTimeBaseMasterClock.KeepingError(chain.timeBase, chain.clock, nullptr))) {
    // Either the time base or the clock may exist without the other here; DisposeChainClock checks
    // each by itself.
    DisposeChainClock(chain);
    return Error::kCodecCannotSchedule;
  }

  const TimeRecord start = {0, kFrames, nullptr};
  SetTimeBaseStartTime.KeepingError(chain.timeBase, &start);
  SetTimeBaseTime.KeepingError(chain.timeBase, &start);
  SetTimeBaseRate.KeepingError(chain.timeBase, kFixedOne);
  return Error::kNone;
}

}  // namespace

Result<FrameTimeRecord> ScheduleNextInChain(SequenceChain& chain) {
  if (!chain.timeBase) TRY(MakeSequenceTimeBase(chain));
  return FrameTimeRecord{
      .value = ++chain.framesScheduled,
      .scale = kFrames,
      .timeBase = chain.timeBase,
      .duration = 1,
      .rate = kFixedOne,
      .recordSize = sizeof(FrameTimeRecord),
  };
}

void ReleaseNextInChain(SequenceChain& chain) {
  const TimeRecord count = {++chain.framesReleased, kFrames, nullptr};
  CodecClockSetTime(chain.clock, &count);
}

void DisposeChainClock(SequenceChain& chain) {
  if (chain.timeBase) DestroyTimeBase.KeepingError(std::exchange(chain.timeBase, nullptr));
  if (chain.clock != ComponentInstance::kNone) CloseInstance(std::exchange(chain.clock, ComponentInstance::kNone));
}

}  // namespace hvml::compression
