// Time bases and time arithmetic, as hvml/time_bases.h describes them. Safe on any thread, and for a null base.
#pragma once

#include "hvml/time_bases.h"

namespace hvml::media {

TimeBase MakeTimeBase();
void DestroyTimeBase(TimeBase base);
void DestroyAllTimeBases();
/// Frees nothing: the heap is gone.
void ForgetTimeBases();

TimeValue ReadTimeBaseTime(TimeBase base, TimeScale scale, TimeRecord* time);
TimeValue GetTimeBaseStartTime(TimeBase base, TimeScale scale, TimeRecord* time);
TimeValue GetTimeBaseStopTime(TimeBase base, TimeScale scale, TimeRecord* time);
TimeBaseStatus GetTimeBaseStatus(TimeBase base, TimeRecord* unpinned);

void SetTimeBaseTime(TimeBase base, const TimeRecord* time);
void SetTimeBaseValue(TimeBase base, TimeValue value, TimeScale scale);
void SetTimeBaseZero(TimeBase base, const TimeRecord* zero);
void SetTimeBaseStartTime(TimeBase base, const TimeRecord* time);
void SetTimeBaseStopTime(TimeBase base, const TimeRecord* time);

Fixed GetTimeBaseRate(TimeBase base);
void SetTimeBaseRate(TimeBase base, Fixed rate);
/// A start from rest that waits for its sound to be heard. Of the base and its masters, the one set going from rest
/// last, whose start this is, runs on from its present time only once its master has gone on by `delay`; those that
/// follow it wait with it, and one that already went on does not. It waits once for each start, however many sounds
/// begin with it, and however late they come. It announces no jump, though callbacks are planned afresh.
void DelayStartOfTimeBase(TimeBase base, const TimeRecord* delay);
/// How much longer, in the base's own scale, the base or a master of it waits so.
int64_t TimeBaseHoldLeft(TimeBase base);
/// Grows whenever the base's time jumps, as it is set, wraps or is moved with a master's; but not as it goes on, stops,
/// or waits.
uint32_t TimeBaseJumps(TimeBase base);
/// Every callback on the base's root, or on a base that follows it, whose time has come fires now, and together with
/// the others, as they do within a change of the base: for one who finds a time reached before its clock has told.
void FireDueTimeCallbacks(TimeBase base);
Fixed GetTimeBaseEffectiveRate(TimeBase base);
uint16_t GetTimeBaseFlags(TimeBase base);
void SetTimeBaseFlags(TimeBase base, uint16_t flags);

TimeBase GetTimeBaseMasterBase(TimeBase base);
ComponentInstance GetTimeBaseMasterClock(TimeBase base);
Error SetTimeBaseMasterClock(TimeBase base, ComponentId clock, const TimeRecord* slaveZero);
void SetTimeBaseMasterBase(TimeBase base, TimeBase master, const TimeRecord* slaveZero);

void RescaleTimeValue(TimeRecord* time, TimeScale scale);
void ConvertTimeAcrossBases(TimeRecord* time, TimeBase target);
void MakeTimeRecordAbsolute(TimeRecord* time);
void AddTimeValues(TimeRecord* sum, const TimeRecord* addend);
void SubtractTimeValues(TimeRecord* difference, const TimeRecord* subtrahend);

}  // namespace hvml::media
