#include "core/windows/modal.h"

#include <algorithm>
#include <vector>

#include "hvml/library.h"
#include "imaging/scopes.h"
#include "toolbox/dialogs/items.h"
#include "toolbox/dialogs/running.h"

namespace hvml::dialogs {
namespace {

/// A modal loop that runs. A filter may close or destroy its dialog, after which nothing of it may be read.
struct ModalRun {
  ToolboxWindow dialog;
  DrawingPort* port;
  bool closed = false;
  bool freed = false;
  /// What a filter that closed the dialog from within one of its items named.
  int16_t named = 0;
};

std::vector<ModalRun*> gRuns;

/// A loop that runs the dialog and has seen it close, after which nothing of it may be read.
ModalRun* ClosedRun(ToolboxWindow dialog) {
  const auto found =
      std::ranges::find_if(gRuns, [&](const ModalRun* run) { return run->dialog == dialog && run->closed; });
  return found == gRuns.end() ? nullptr : *found;
}

/// Puts back a port that was current, unless it was that of the dialog that has gone.
void RestorePort(DrawingPort* saved, const ModalRun& run) {
  if (!run.closed || saved != run.port) imaging::ExchangeCurrentPort(saved);
}

bool IsEditItem(ToolboxWindow dialog, int index) { return EntriesOf(dialog)[index].type == kEditTextDialogItem; }

int16_t FindFocusedEditItem(ToolboxWindow dialog) {
  for (int16_t index = 0; index < CountDialogItems(dialog); ++index) {
    int16_t hasFocus = 0;
    if (IsEditItem(dialog, index))
      control_component::HasFocus(ReadControlComponent(ControlOf(dialog, index + 1)), &hasFocus);
    if (hasFocus) return index;
  }
  return -1;
}

bool CallDialogFilter(ToolboxWindow dialog, DialogFilter* filter, InputEvent* event, int16_t* item) {
  AsDialog(dialog)->focusedEditIndex = FindFocusedEditItem(dialog);
  return filter(dialog, event, item);
}

/// 0 for none. A field reports Return and Enter alike as a carriage return; the character 3 that was once Enter's now
/// comes only from Ctrl+C, which the field is to have for copying.
int16_t ItemPressedBy(const InputEvent& event, const DialogWindowRecord& dialog) {
  if (dialog.defaultItem) return event.message == '\r' ? dialog.defaultItem : 0;
  return IsCancelKeyEvent(&event) ? dialog.cancelItem : 0;
}

bool PressItemForKey(ToolboxWindow dialog, const InputEvent& event) {
  const int16_t item = ItemPressedBy(event, *AsDialog(dialog));
  const ControlHandle control = ControlOf(dialog, item);
  if (!control || (*control)->highlight != kControlActive) return false;
  RecordHit(dialog, item, kMouseDownEvent);
  return true;
}

/// A filter that closes the dialog takes the key with it: its loop ends, and the dialog's items are gone.
bool OfferToHost(ToolboxWindow dialog, InputEvent* event) {
  DialogFilter* const filter = StateOf(dialog).filter;
  int16_t item = 0;
  if (!filter) return false;
  const bool taken = CallDialogFilter(dialog, filter, event, &item);
  if (ModalRun* const run = ClosedRun(dialog)) {
    if (taken) run->named = item;
    return true;
  }
  if (!taken) return false;
  RecordHit(dialog, item, kMouseDownEvent);
  return true;
}

/// A lone field is found again only where the search has to wrap to reach it.
bool TabToNextField(ToolboxWindow dialog, const InputEvent& event) {
  if (event.kind != kKeyDownEvent || event.message != '\t') return false;
  const int focused = FindFocusedEditItem(dialog);
  if (focused < 0) return false;

  const int count = CountDialogItems(dialog);
  const int step = event.modifiers & kShiftModifier ? -1 : 1;
  for (int index = focused + step; index != focused; index += step) {
    index = (index + count) % count;
    if (!IsEditItem(dialog, index)) continue;
    SelectEditItemRange(dialog, static_cast<int16_t>(index + 1), 0, INT16_MAX);
    return true;
  }
  return false;
}

Flag DefaultDialogKeyFilter(ControlHandle control, InputEvent* event) {
  const ToolboxWindow dialog = (*control)->owner;
  if (!IsDialog(dialog)) return true;
  return !PressItemForKey(dialog, *event) && !OfferToHost(dialog, event) && !TabToNextField(dialog, *event);
}

int16_t TakeHit(DialogItemList& state) {
  const int16_t item = state.hitItem;
  state.hitItem = 0;
  state.hitKind = kNullEvent;
  return item;
}

/// Answers the item that the filter chooses, or 0: for an event, the item that it names when it answers true; when
/// nothing happens, any item that it names.
int16_t AwaitEvent(const ModalRun& run, DialogFilter* filter) {
  constexpr int kPatienceTicks = 5;
  constexpr int16_t kUntouched = -1;
  const ToolboxWindow dialog = run.dialog;
  InputEvent event = {};
  const bool arrived = WaitForInputEvent(kEveryEvent, &event, kPatienceTicks, 0);
  // The wait hands typing to the fields, whose filter may have ended the dialog meanwhile; the loop then ends with what
  // that filter named.
  if (run.closed) return 0;
  if (arrived) {
    int16_t item = 0;
    const bool taken = filter && CallDialogFilter(dialog, filter, &event, &item);
    // The items have drawn themselves. An update that nobody answers would come again for ever, in place of null
    // events.
    if (!run.closed && event.kind == kUpdateEvent && WindowOf(event) == dialog) MakeRegionEmpty(dialog->updateRegion);
    return taken ? item : 0;
  }
  if (!filter) return 0;
  int16_t item = kUntouched;
  DrawingPort* const saved = imaging::ExchangeCurrentPort(run.port);
  CallDialogFilter(dialog, filter, &event, &item);
  RestorePort(saved, run);
  return item == kUntouched ? 0 : item;
}

}  // namespace

void RecordHit(ToolboxWindow dialog, int16_t item, EventKind kind) {
  DialogItemList& state = StateOf(dialog);
  state.hitItem = item;
  state.hitKind = kind;
  if (const ControlHandle control = ControlOf(dialog, item)) state.hitControl = control;
}

void NoteDialogClosing(ToolboxWindow dialog, bool freed) {
  for (ModalRun* run : gRuns) {
    if (run->dialog != dialog) continue;
    if (!run->closed) StateOf(dialog).inModalLoop = false;
    run->closed = true;
    run->freed |= freed;
  }
}

int16_t RunModalDialogLoop(ToolboxWindow dialog, DialogFilter* filter, bool* freed) {
  constexpr int16_t kClosed = -1;
  StateOf(dialog).filter = filter;
  StateOf(dialog).inModalLoop = true;
  TakeHit(StateOf(dialog));
  windows::BeginModalWindows(dialog, StateOf(dialog).owner);
  ModalRun run = {.dialog = dialog, .port = AsPort(&dialog->port)};
  gRuns.push_back(&run);
  DrawingPort* const saved = GetCurrentPort(nullptr);
  if (filter) SetItemFilters(dialog, DefaultDialogKeyFilter);
  FlushInputEvents(kMouseDownMask | kMouseUpMask | kKeyDownMask, 0);

  int16_t item = 0;
  while (item == 0 && !run.closed) {
    item = StateOf(dialog).hitKind == kNullEvent ? AwaitEvent(run, filter) : TakeHit(StateOf(dialog));
    if (!run.closed) YieldToSystem();
  }

  std::erase(gRuns, &run);
  windows::EndModalHook();
  if (freed) *freed = run.freed;
  if (run.closed) {
    RestorePort(saved, run);
    return item ? item : run.named ? run.named : kClosed;
  }
  StateOf(dialog).inModalLoop = false;
  if (filter) SetItemFilters(dialog, nullptr);
  RestorePort(saved, run);
  return item;
}

void RunFrontDialogModally(DialogFilter* filter, int16_t* item) {
  const ToolboxWindow front = FrontToolboxWindow();
  if (!IsDialog(front)) return;
  const int16_t hit = RunModalDialogLoop(front, filter);
  if (item) *item = hit;
}

Error MarkDefaultDialogItem(ToolboxWindow dialog, int16_t item) {
  if (!IsDialog(dialog) || item > CountDialogItems(dialog)) return Error::kNone;
  AsDialog(dialog)->defaultItem = item;
  const DialogItemEntry* entry = EntryOf(dialog, item);
  if (entry && entry->type == kButtonDialogItem) control_component::MakeDefault(ReadControlComponent(entry->control));
  return Error::kNone;
}

Error MarkCancelDialogItem(ToolboxWindow dialog, int16_t item) {
  if (IsDialog(dialog) && item <= CountDialogItems(dialog)) AsDialog(dialog)->cancelItem = item;
  return Error::kNone;
}

}  // namespace hvml::dialogs
