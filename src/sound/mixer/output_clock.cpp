/*
 * Keeps a mixer's count of given frames at the rate that the clock started with. Use keeps the
 * count when one clock replaces another, and TakeBack undoes Advance.
 */
#include "sound/mixer/output_clock.h"

#include "hvml/clocks.h"
#include "sound/ratio.h"

namespace hvml::sound {

void OutputClock::Use(ComponentInstance clock, SoundRate rate) {
  if (!*this) {
    rate_ = rate;
    position_ = 0;
  }
  clock_ = clock;
}

void OutputClock::Report() const {
  const int64_t frames = position_ / kFixedOne;
  ReportOutputPosition(clock_, &frames, rate_);
}

// 441 frames at 44,100 Hz add 220.5 at 22,050 Hz; `position_` keeps the half that Report drops.
void OutputClock::Advance(int frames, SoundRate rate) {
  position_ += math::MultiplyDivide64(frames * kFixedOne, rate_, rate);
}

void OutputClock::TakeBack(int frames, SoundRate rate) {
  position_ -= math::MultiplyDivide64(frames * kFixedOne, rate_, rate);
}

int64_t FramesBetween(const TimeRecord& from, TimeRecord to, SoundRate rate) {
  SubtractTimeValues.KeepingError(&to, &from);
  RescaleTimeValue.KeepingError(&to, static_cast<TimeScale>(rate / kFixedOne));
  return to.value;
}

}  // namespace hvml::sound
