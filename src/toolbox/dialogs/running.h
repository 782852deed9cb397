// Running dialogs: the modal loop, the events of dialogs that are not modal, and alerts.
#pragma once

#include "hvml/dialogs.h"

namespace hvml::dialogs {

/// A dialog that closes while it runs ends the loop, with the item its filter named or -1; `freed` tells whether it
/// was destroyed too.
int16_t RunModalDialogLoop(ToolboxWindow dialog, DialogFilter* filter, bool* freed = nullptr);
/// Ends the modal loops that run the dialog, which is closing, and is to be freed too when `freed`; what is left of it
/// is not read again.
void NoteDialogClosing(ToolboxWindow dialog, bool freed);
void RunFrontDialogModally(DialogFilter* filter, int16_t* item);
Error MarkDefaultDialogItem(ToolboxWindow dialog, int16_t item);
Error MarkCancelDialogItem(ToolboxWindow dialog, int16_t item);
/// Ends the modal loop's wait, unless the item is 0.
void RecordHit(ToolboxWindow dialog, int16_t item, EventKind kind);

Error FetchDialogHitRoutine(DialogHitRoutine** routine);
bool IsEventForFrontDialog(const InputEvent* event);
bool HandleDialogEvent(const InputEvent* event, ToolboxWindow* dialog, int16_t* item);
Flag StandardDialogFilter(ToolboxWindow dialog, InputEvent* event, int16_t* item);
bool IsCancelKeyEvent(const InputEvent* event);
bool FindQueuedCancelKey(InputEvent* event);

int16_t RunAlertFromTemplate(int16_t id, DialogFilter* filter, AlertIcon icon);

}  // namespace hvml::dialogs
