#include "core/startup/steps.h"

#include <windows.h>

#include <mmsystem.h>
#include <utility>

#include "compression/manager/startup.h"
#include "compression/pictures/playing.h"
#include "core/events/events.h"
#include "core/features/features.h"
#include "core/low_memory/low_memory.h"
#include "core/memory/memory.h"
#include "core/startup/crash_callbacks.h"
#include "core/tasks/tasks.h"
#include "core/windows/desktop.h"
#include "core/windows/frame.h"
#include "core/windows/modal.h"
#include "core/windows/window_list.h"
#include "hvml/library.h"
#include "imaging/palettes/palettes.h"
#include "imaging/startup/startup.h"
#include "imaging/text/startup.h"
#include "media/layer/globals.h"
#include "sound/manager/manager.h"
#include "storage/components/components.h"
#include "storage/files/file_layer.h"
#include "storage/resources/resource_layer.h"
#include "toolbox/controls/controls.h"
#include "toolbox/dialogs/dialogs.h"
#include "toolbox/file_dialogs/session.h"
#include "toolbox/icons/labels.h"
#include "toolbox/lists/lists.h"
#include "toolbox/menus/menu_list.h"
#include "toolbox/scrap/scrap.h"

namespace hvml::core {
namespace {

/// Makes a start routine of one that cannot fail.
template <void (*kRoutine)()>
Error Always() {
  kRoutine();
  return Error::kNone;
}

constexpr UINT kTimerPeriodMilliseconds = 1;
bool gTimerPeriodSet = false;

void BeginTimerPeriod() {
  if (!std::exchange(gTimerPeriodSet, true)) timeBeginPeriod(kTimerPeriodMilliseconds);
}

void EndTimerPeriod() {
  if (std::exchange(gTimerPeriodSet, false)) timeEndPeriod(kTimerPeriodMilliseconds);
}

constexpr Step kTable[] = {
    // The multimedia timer's period
    {.start = Always<BeginTimerPeriod>, .stop = EndTimerPeriod, .stopsAt = Teardown::kTimerPeriod},

    // The crash filter
    {.start = Always<InstallCrashFilterForThread>,
     .stop = RestorePreviousCrashFilter,
     .stopsAt = Teardown::kCrashFilter,
     .forget = ForgetCrashCallbacks},

    // The timer-task and deferred-task queues
    {.stop = StopOSServiceQueues, .stopsAt = Teardown::kTaskQueues},

    // The low-memory globals
    {.start = Always<InitLowMemoryBlock>},

    // The host's frame window
    {.start = Always<windows::ClearFrameState>, .forget = windows::ClearFrameState},

    // The window list
    {.start = Always<windows::EmptyWindowList>, .forget = windows::EmptyWindowList},

    // The memory manager
    {.start = memory::StartMemoryManager,
     .onFailure = OnFailure::kAbandon,
     .stop = memory::StopMemoryManager,
     .stopsAt = Teardown::kMemory},

    // The feature registry
    {.start = RegisterBuiltInSelectors,
     .onFailure = OnFailure::kAbandon,
     .stop = DisposeSelectorRegistry,
     .stopsAt = Teardown::kFeatures},

    // The event queues
    {.start = Always<events::StartEventQueues>, .stop = events::StopEventQueues, .stopsAt = Teardown::kEvents},

    // The file layer
    {.start = Always<files::StartFileLayer>, .stop = files::StopFileLayer, .stopsAt = Teardown::kFiles},

    // The resource layer
    {.start = resources::InitResourceLayer, .stop = resources::TermResourceLayer, .stopsAt = Teardown::kResources},

    // The library's own resource file
    {.start = resources::OpenOwnResourceFile,
     .stop = resources::CloseOwnResourceFile,
     .stopsAt = Teardown::kOwnResources},

    // The media layer's globals
    {.start = media::NewMediaLayerGlobals, .onFailure = OnFailure::kAnswer, .forget = media::ForgetMediaLayerGlobals},

    // The built-in components
    {.start = Always<registry::RegisterStartupComponents>, .forget = registry::ForgetComponents},

    // The imaging layer
    {.start = imaging::StartImagingLayer,
     .onFailure = OnFailure::kComplain,
     .complaint = " INIT_Rastelle returned an error",
     .stop = imaging::StopImagingLayer,
     .stopsAt = Teardown::kImaging,
     .forget = imaging::ForgetImagingLayer},

    // The desktop port and the timer window
    {.start = windows::CreateTimerWindow, .stop = windows::DestroyTimerWindow, .stopsAt = Teardown::kDesktop},

    // Palettes
    {.start = Always<imaging::SetUpPaletteGlobals>, .forget = imaging::ForgetPalettes},

    // Pictures

    // Text drawing and the font table
    {.start = Always<imaging::StartText>, .stop = imaging::StopText, .stopsAt = Teardown::kFontTable},

    // The scrap
    {.forget = scrap::ForgetScrapInfo},

    // Controls
    {.stop = controls::StopControlManager, .stopsAt = Teardown::kControls},

    // Lists
    {.stop = lists::StopListManager, .stopsAt = Teardown::kLists},

    // Dialogs
    {.start = Always<dialogs::StartDialogManager>},

    // File dialogs
    {.start = Always<file_dialogs::InstallOpenDialogListing>, .forget = file_dialogs::ForgetLister},

    // Menus
    {.start = Always<menus::StartMenuManager>, .stop = menus::StopMenuManager, .stopsAt = Teardown::kMenus},

    // Icons, which start when first used
    {.forget = icons::ForgetIconUtilities},

    // Hooks
    {.stop = windows::RemoveAllHooks, .stopsAt = Teardown::kHooks},

    // The toolbox state block
    {.start = StartToolboxStateBlock, .stop = FreeToolboxStateBlock, .stopsAt = Teardown::kToolboxState},

    // The sound manager. Its components are there even when it is left out, so it is always stopped.
    {.start = sound::InitSoundManagerGlobals, .skippedBy = kStartWithoutSound},
    {.stop = sound::StopSoundManager, .stopsAt = Teardown::kSound, .forget = sound::ForgetSoundManager},

    // The image compression manager
    {.start = compression::StartImageCompressionManager,
     .stop = compression::StopImageCompressionManager,
     .stopsAt = Teardown::kImageCompression,
     .forget = compression::ForgetImageCompressionManager},
    {.start = compression::InstallPictureRoutines},

    // The library's own colour port, on the main device
    {.start = Always<imaging::OpenLibraryColorPort>},

    // The service threads
    {.start = Always<StartServiceThreads>, .stop = StopServiceThreads, .stopsAt = Teardown::kServiceThreads},
};
static_assert(std::size(kTable) <= kMaxSteps);

}  // namespace

constexpr std::span<const Step> kSteps = kTable;

}  // namespace hvml::core
