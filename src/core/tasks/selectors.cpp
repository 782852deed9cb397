/*
 * Pairs each task and queue call with the core function that serves it, in one constant table that
 * leaves here as a selector group.
 */
#include "core/dispatch/serve.h"
#include "core/tasks/synchronized_queue.h"
#include "core/tasks/tasks.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<InstallTimeTask, core::InstallTimeTask>,
    Serve<InstallExtendedTimeTask, core::InstallExtendedTimeTask>,
    Serve<ScheduleTimeTask, core::ScheduleTimeTask>,
    Serve<RemoveTimeTask, core::RemoveTimeTask>,
    Serve<QueueDeferredTask, core::QueueDeferredTask>,
    Serve<StartServiceThreads, core::StartServiceThreads>,
    Serve<StopServiceThreads, core::StopServiceThreads>,

    Serve<CreateSynchronizedQueue, core::CreateSynchronizedQueue>,
    Serve<DisposeSynchronizedQueue, core::DisposeSynchronizedQueue>,
    Serve<EnqueueSynchronized, core::EnqueueSynchronized>,
    Serve<DequeueSynchronized, core::DequeueSynchronized>,
};

}  // namespace

// A constexpr object at namespace scope has internal linkage by default; extern lets other source
// files refer to the table.
extern constexpr SelectorGroup kTaskSelectors = kRows;

}  // namespace hvml
