#include "core/events/events.h"

#include <windows.h>

#include "toolbox/dialogs/embedding.h"
#include "toolbox/dialogs/items.h"
#include "toolbox/dialogs/running.h"

namespace hvml::dialogs {
namespace {

bool IsOfDialogKind(ToolboxWindow window) { return window && window->kind == kDialogWindowKind; }

void UpdateDialog(ToolboxWindow dialog) {
  if (!dialog) return;
  RecomputeWindowRegions(dialog);
  PaintControlsInRegion(dialog, dialog->port.visibleRegion);
  RestoreSavedVisibleRegion(dialog);
}

InputEvent EventForHit(ToolboxWindow dialog, EventKind kind) {
  POINT mouse = {};
  GetCursorPos(&mouse);
  const bool isKnown = kind == kMouseDownEvent || kind == kKeyDownEvent || kind == kUpdateEvent;
  return {.kind = isKnown ? kind : kNullEvent,
          .message = kind == kUpdateEvent ? ToWords(dialog) : 0,
          .time = CurrentTicks(),
          .position = PointAt(mouse.x, mouse.y),
          .modifiers = events::GetEventModifiers()};
}

void NotifyDialogItemHit(ToolboxWindow dialog, ControlHandle control, EventKind kind, Word, Word) {
  if (!IsDialog(dialog)) return;
  const int16_t item = DialogItemOfControl(dialog, control);
  if (control && StateOf(dialog).inModalLoop) {
    if (item && EntryOf(dialog, item)->enabled) RecordHit(dialog, item, kind);
  } else if (DialogEventRoutine* const routine = EventRoutineOf(dialog)) {
    InputEvent event = EventForHit(dialog, kind);
    if (kind == kUpdateEvent) UpdateDialog(dialog);
    routine(&event, dialog, item);
  }
}

}  // namespace

Error FetchDialogHitRoutine(DialogHitRoutine** routine) {
  *routine = IsOfDialogKind(FrontToolboxWindow()) ? NotifyDialogItemHit : nullptr;
  return Error::kNone;
}

/// Another window's update or activation is the host's to answer, however the dialog lies.
bool IsEventForFrontDialog(const InputEvent* event) {
  const ToolboxWindow front = FrontToolboxWindow();
  if (!IsOfDialogKind(front)) return false;
  switch (event->kind) {
    case kUpdateEvent:
    case kActivateEvent: return WindowOf(*event) == front;
    case kMouseDownEvent: {
      ToolboxWindow clicked = nullptr;
      return FindWindowPartAtPoint(event->position, &clicked) == kInContent && clicked == front;
    }
    case kMouseUpEvent:
    case kKeyDownEvent:
    case kKeyUpEvent:
    case kAutoKeyEvent: return true;
    default: return false;
  }
}

bool HandleDialogEvent(const InputEvent* event, ToolboxWindow* dialog, int16_t* item) {
  *dialog = nullptr;
  if (event->kind == kUpdateEvent && IsOfDialogKind(WindowOf(*event))) {
    *dialog = WindowOf(*event);
    UpdateDialog(*dialog);
    return false;
  }
  ToolboxWindow clicked = nullptr;
  if (event->kind == kMouseDownEvent && FindWindowPartAtPoint(event->position, &clicked) != kInDesktop && clicked) {
    *dialog = clicked;
    *item = 0;
    return true;
  }
  if (const ToolboxWindow front = FrontToolboxWindow(); IsOfDialogKind(front)) *dialog = front;
  return false;
}

Flag StandardDialogFilter(ToolboxWindow dialog, InputEvent* event, int16_t*) {
  if (event->kind == kUpdateEvent) UpdateDialog(dialog);
  return false;
}

bool IsCancelKeyEvent(const InputEvent* event) {
  constexpr uint8_t kEscape = 27;
  constexpr char kPeriod = '.';
  if (event->kind != kKeyDownEvent) return false;
  // Delete carries the character of Escape; its key code tells it apart.
  if (event->KeyCode() == VK_DELETE) return false;
  if (event->Character() == kEscape) return true;
  if (!(event->modifiers & kCommandModifier)) return false;
  // A key held with Ctrl carries its virtual-key code in place of the "." that it types.
  return event->Character() == kPeriod ||
         (event->KeyCode() == 0 && LOWORD(MapVirtualKeyA(event->Character(), MAPVK_VK_TO_CHAR)) == kPeriod);
}

bool FindQueuedCancelKey(InputEvent* event) {
  for (InputEvent key; GetNextInputEvent(kKeyDownMask, &key);) {
    if (!IsCancelKeyEvent(&key)) continue;
    if (event) *event = key;
    return true;
  }
  return false;
}

}  // namespace hvml::dialogs
