#include "core/dispatch/serve.h"
#include "core/low_memory/low_memory.h"
#include "toolbox/dialogs/items.h"
#include "toolbox/dialogs/running.h"

namespace hvml {
namespace {

template <auto kControlCall>
void ForItem(ToolboxWindow dialog, int16_t item) {
  kControlCall(dialogs::ControlOf(dialog, item));
}

void Paint(ToolboxWindow dialog) { PaintWindowControls(dialog); }
void PaintInRegion(ToolboxWindow dialog, RegionHandle region) { PaintControlsInRegion(dialog, region); }

template <AlertIcon kIcon>
int16_t RunAlert(int16_t id, DialogFilter* filter) {
  return dialogs::RunAlertFromTemplate(id, filter, kIcon);
}

int16_t AlertStage() { return gLowMemory.alertStage; }

Error FetchStandardFilter(DialogFilter** filter) {
  // The host calls it directly, so it goes through the dispatcher for the lock.
  *filter = [](ToolboxWindow dialog, InputEvent* event, int16_t* item) {
    return StandardDialogFilter(dialog, event, item);
  };
  return Error::kNone;
}

/// A call that has no work where Windows runs the items.
template <int kNumber>
constexpr Row kIdle = Answer<Call<12, kNumber, void(Word)>{}>;

constexpr Row kRows[] = {
    Serve<MakeDialogWindow, dialogs::MakeDialogWindow>,
    Serve<MakeDialogWindowVariant, dialogs::MakeDialogWindow>,
    Serve<MakeDialogFromTemplate, dialogs::MakeDialogFromTemplate>,
    Serve<CloseDialogWindow, dialogs::CloseDialogWindow>,
    Serve<DestroyDialogWindow, dialogs::DestroyDialogWindow>,

    Serve<AppendDialogItems, dialogs::AppendDialogItems>,
    Serve<CountDialogItems, dialogs::CountDialogItems>,
    Serve<RemoveTrailingDialogItems, dialogs::RemoveTrailingDialogItems>,
    Serve<ReadDialogItem, dialogs::ReadDialogItem>,
    Serve<ChangeDialogItem, dialogs::ChangeDialogItem>,
    Serve<ConcealDialogItem, ForItem<ConcealControl>>,
    Serve<RevealDialogItem, ForItem<RevealControl>>,
    Serve<FindItemIndexAtPoint, dialogs::FindItemIndexAtPoint>,
    Serve<PaintDialog, Paint>,
    Serve<PaintDialogItemsInRegion, PaintInRegion>,

    Serve<StoreParamTexts, dialogs::StoreParamTexts>,
    Serve<SelectEditItemRange, dialogs::SelectEditItemRange>,
    Serve<ReadDialogItemText, dialogs::ReadDialogItemText>,
    Serve<ChangeDialogItemText, dialogs::ChangeDialogItemText>,
    Serve<ChangeDialogItemTextC, dialogs::ChangeDialogItemTextC>,

    Serve<RunFrontDialogModally, dialogs::RunFrontDialogModally>,
    Serve<MarkDefaultDialogItem, dialogs::MarkDefaultDialogItem>,
    Serve<MarkCancelDialogItem, dialogs::MarkCancelDialogItem>,
    Serve<StandardDialogFilter, dialogs::StandardDialogFilter>,
    Serve<FetchStandardDialogFilter, FetchStandardFilter>,
    Serve<FetchDialogHitRoutine, dialogs::FetchDialogHitRoutine>,
    Serve<StoreDialogEventRoutine, dialogs::StoreDialogEventRoutine>,
    Serve<IsEventForFrontDialog, dialogs::IsEventForFrontDialog>,
    Serve<HandleDialogEvent, dialogs::HandleDialogEvent>,
    Serve<IsCancelKeyEvent, dialogs::IsCancelKeyEvent>,
    Serve<FindQueuedCancelKey, dialogs::FindQueuedCancelKey>,

    Serve<RunPlainAlert, RunAlert<kNoAlertIcon>>,
    Serve<RunErrorAlert, RunAlert<kStopIcon>>,
    Serve<RunInfoAlert, RunAlert<kNoteIcon>>,
    Serve<RunWarningAlert, RunAlert<kCautionIcon>>,
    Serve<ReadAlertStage, AlertStage>,

    Answer<IgnoreDialogOptionFlag>,
    kIdle<1>,
    kIdle<16>,
    kIdle<17>,
    kIdle<18>,
    kIdle<19>,
};

}  // namespace

extern constexpr SelectorGroup kDialogSelectors = kRows;

}  // namespace hvml
