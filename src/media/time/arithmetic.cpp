// Converting times between scales and bases.
#include "media/time/rescale.h"
#include "media/time/time_base_record.h"
#include "media/time/time_bases.h"
#include "media/time/time_lock.h"
#include "support/fixed_point.h"

namespace hvml::media {
namespace {

TimeScale ScaleOrBaseScale(TimeScale scale, TimeBase base) {
  if (scale != 0) return scale;
  return base ? base->scale : 1;
}

int DepthOf(TimeBase base) { return base ? 1 + DepthOf(base->masterBase) : 0; }

/// A walk up a chain of masters: the time where it began is the time at `top`, times the rate, plus the offset.
struct Ascent {
  TimeBase top;
  Fixed rate = kFixedOne;
  int64_t offset = 0;

  void Climb() {
    offset = WrappingAdd(offset, math::Mul64ByFixed(top->offset, rate));
    rate = math::MultiplyFixed(rate, top->rate);
    top = top->masterBase;
  }
};

/// For bases on one kind of clock, whose times are in one scale. Each side climbs to the nearest base that both
/// share, taking in the rate and offset of every base on the way; two slaves of one master each have their own, and
/// two roots share only their clock's time.
int64_t ConvertThroughMasters(int64_t value, TimeBase source, TimeBase target) {
  Ascent from = {source};
  Ascent to = {target};
  for (int lead = DepthOf(source) - DepthOf(target); lead != 0; lead += lead > 0 ? -1 : 1) {
    (lead > 0 ? from : to).Climb();
  }
  while (from.top != to.top) {
    from.Climb();
    to.Climb();
  }
  return WrappingAdd(math::Mul64Ratio(WrappingSubtract(value, from.offset), to.rate, from.rate), to.offset);
}

/// For bases on unrelated clocks, which share only the present moment.
int64_t ConvertThroughNow(TimeRecord time, TimeBase target) {
  const TimeBase source = time.base;
  UpdateTimeBaseTime(*source);
  UpdateTimeBaseTime(*target);
  RescaleTimeValue(&time, source->scale);
  const int64_t age = WrappingSubtract<int64_t>(source->currentTime, time.value);
  const int64_t targetAge = math::Mul64Ratio(age, GetTimeBaseEffectiveRate(target), GetTimeBaseEffectiveRate(source));
  return WrappingSubtract(target->currentTime, RescaleWideTime(targetAge, source->scale, target->scale));
}

}  // namespace

void RescaleTimeValue(TimeRecord* time, TimeScale scale) {
  if (!time) return;
  scale = ScaleOrBaseScale(scale, time->base);
  time->value = RescaleWideTime(time->value, ScaleOrBaseScale(time->scale, time->base), scale);
  time->scale = scale;
}

void ConvertTimeAcrossBases(TimeRecord* time, TimeBase target) {
  if (!time) return;
  TimeChange change;
  if (!time->base) time->base = target;
  if (time->scale == 0 && time->base) time->scale = time->base->scale;
  if (!target || target == time->base) return;

  if (time->base->Root().clockComponent == target->Root().clockComponent) {
    RescaleTimeValue(time, target->scale);
    time->value = ConvertThroughMasters(time->value, time->base, target);
  } else {
    time->value = ConvertThroughNow(*time, target);
  }
  time->scale = target->scale;
  time->base = target;
}

void MakeTimeRecordAbsolute(TimeRecord* time) {
  if (!time || !time->base) return;
  TimeLock lock;
  RescaleTimeValue(time, time->base->scale);
  time->value = WrappingSubtract<int64_t>(time->value, time->base->offset);
  time->base = nullptr;
}

void AddTimeValues(TimeRecord* sum, const TimeRecord* addend) {
  if (!sum || !addend) return;
  TimeRecord term = *addend;
  RescaleTimeValue(&term, ScaleOrBaseScale(sum->scale, sum->base));
  sum->value = WrappingAdd<int64_t>(sum->value, term.value);
}

void SubtractTimeValues(TimeRecord* difference, const TimeRecord* subtrahend) {
  if (!difference || !subtrahend) return;
  TimeRecord term = *subtrahend;
  if (term.base) ConvertTimeAcrossBases(&term, difference->base);
  difference->scale = ScaleOrBaseScale(difference->scale, difference->base);
  RescaleTimeValue(&term, difference->scale);
  difference->value = WrappingSubtract<int64_t>(difference->value, term.value);
  if (term.base) difference->base = nullptr;
}

}  // namespace hvml::media
