/*
 * Ties the time base and callback calls of the hvml namespace to the functions in hvml::media that
 * carry them out. Each row pairs a declaration with the implementation of the same name, and the
 * finished table leaves here as one selector group. Nothing is computed or stored here, so locking
 * and the checking of arguments are left to the implementations.
 */
#include "core/dispatch/serve.h"
#include "media/time/callbacks.h"
#include "media/time/time_bases.h"

namespace hvml {
namespace {

// Inside namespace hvml the unqualified name means the hvml declaration, so the media:: prefix is
// what tells the two halves of a row apart. Functions without a row, such as RunPostponedCallbacks
// or TimeCallbackIsWaiting, are not offered through this table.
constexpr Row kRows[] = {
    Serve<MakeTimeBase, media::MakeTimeBase>,
    Serve<DestroyTimeBase, media::DestroyTimeBase>,
    Serve<ReadTimeBaseTime, media::ReadTimeBaseTime>,
    Serve<GetTimeBaseStartTime, media::GetTimeBaseStartTime>,
    Serve<GetTimeBaseStopTime, media::GetTimeBaseStopTime>,
    Serve<GetTimeBaseStatus, media::GetTimeBaseStatus>,
    Serve<SetTimeBaseTime, media::SetTimeBaseTime>,
    Serve<SetTimeBaseValue, media::SetTimeBaseValue>,
    Serve<SetTimeBaseZero, media::SetTimeBaseZero>,
    Serve<SetTimeBaseStartTime, media::SetTimeBaseStartTime>,
    Serve<SetTimeBaseStopTime, media::SetTimeBaseStopTime>,
    Serve<GetTimeBaseRate, media::GetTimeBaseRate>,
    Serve<SetTimeBaseRate, media::SetTimeBaseRate>,
    Serve<GetTimeBaseEffectiveRate, media::GetTimeBaseEffectiveRate>,
    Serve<GetTimeBaseFlags, media::GetTimeBaseFlags>,
    Serve<SetTimeBaseFlags, media::SetTimeBaseFlags>,
    Serve<GetTimeBaseMasterBase, media::GetTimeBaseMasterBase>,
    Serve<GetTimeBaseMasterClock, media::GetTimeBaseMasterClock>,
    Serve<SetTimeBaseMasterClock, media::SetTimeBaseMasterClock>,
    Serve<SetTimeBaseMasterBase, media::SetTimeBaseMasterBase>,

    Serve<RescaleTimeValue, media::RescaleTimeValue>,
    Serve<ConvertTimeAcrossBases, media::ConvertTimeAcrossBases>,
    Serve<MakeTimeRecordAbsolute, media::MakeTimeRecordAbsolute>,
    Serve<AddTimeValues, media::AddTimeValues>,
    Serve<SubtractTimeValues, media::SubtractTimeValues>,

    Serve<MakeTimeCallback, media::MakeTimeCallback>,
    Serve<DisposeTimeCallback, media::DisposeTimeCallback>,
    Serve<GetTimeCallbackType, media::GetTimeCallbackType>,
    Serve<GetTimeCallbackTimeBase, media::GetTimeCallbackTimeBase>,
    Serve<ScheduleTimeCallback, media::ScheduleTimeCallback>,
    Serve<CancelTimeCallback, media::CancelTimeCallback>,
    Serve<FireTimeCallback, media::FireTimeCallback>,
    Serve<MarkTimeCallback, media::MarkTimeCallback>,
    Serve<UnmarkTimeCallback, media::UnmarkTimeCallback>,
    Serve<FirstMarkedTimeCallback, media::FirstMarkedTimeCallback>,
    Serve<NextMarkedTimeCallback, media::NextMarkedTimeCallback>,
    Serve<RunDueTimeCallbacks, media::RunDueTimeCallbacks>,
    Serve<QueueMediaProcessTask, media::QueueMediaProcessTask>,
    Serve<DequeueMediaProcessTask, media::DequeueMediaProcessTask>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default; `extern` lets other
// sources link to this one, while kRows itself stays private.
extern constexpr SelectorGroup kTimeBaseSelectors = kRows;

}  // namespace hvml
