/*
 * Ties the selectors for sound, time, the taskbar and folders to the host functions that carry
 * them out, in one constant table.
 */
#include "core/dispatch/serve.h"
#include "core/host/clocks.h"
#include "core/host/paths.h"
#include "core/host/shell.h"
#include "hvml/dates.h"

namespace hvml {
namespace {

// Delivers through a pointer what the host function returns as its value.
void StoreSecondsSince1904(uint32_t* seconds) { *seconds = host::SecondsSince1904(); }

constexpr Row kRows[] = {
    Serve<SystemBeep, host::SystemBeep>,
    Serve<MicrosecondsNow, host::MicrosecondsNow>,
    Serve<CurrentSecondsSince1904, StoreSecondsSince1904>,
    Serve<WaitTicks, host::WaitTicks>,
    Serve<SetTaskbarShown, host::SetTaskbarVisible>,
    Serve<TaskbarShownQuery, host::IsTaskbarVisible>,
    Serve<FindFolderEntry, host::FindSpecialFolder>,
};

}  // namespace

extern constexpr SelectorGroup kHostServiceSelectors = kRows;

}  // namespace hvml
