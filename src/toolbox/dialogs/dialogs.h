// Making and closing dialogs.
#pragma once

#include <span>

#include "hvml/dialogs.h"
#include "toolbox/dialogs/templates.h"

namespace hvml::dialogs {

void StartDialogManager();

/// Whether the window has a dialog's record, with an item list.
bool IsDialog(ToolboxWindow window);
/// Needs a dialog. The list moves when items are added.
inline DialogItemList& StateOf(ToolboxWindow dialog) { return **AsDialog(dialog)->items; }

/// Turns a bound window whose record is a DialogWindowRecord into a dialog without items. False when there is no room.
bool BecomeDialog(ToolboxWindow window, bool ownsRecord, NativeWindow owner);
/// Hides the dialog and takes its controls and its event routine.
void Dismantle(ToolboxWindow dialog);
void FreeDialogRecord(ToolboxWindow dialog);

/// Reads a resource of the chain with one of the readers of templates.h, and lets it go.
std::optional<DialogTemplate> LoadDialogTemplate(int16_t id);
std::optional<DialogTemplate> LoadAlertTemplate(int16_t id);
std::optional<ControlTemplate> LoadControlTemplate(int16_t id);
std::optional<std::vector<ItemTemplate>> LoadItemTemplates(int16_t id);

ToolboxWindow MakeDialog(void* storage, const DialogTemplate& description, std::span<const ItemTemplate> items);

ToolboxWindow MakeDialogWindow(void* storage, const Rect* bounds, const PString* title, bool visible,
                               int16_t definition, ToolboxWindow behind, bool closeBox, int32_t reference,
                               Handle items);
ToolboxWindow MakeDialogFromTemplate(int16_t id, void* storage, ToolboxWindow behind);
void CloseDialogWindow(ToolboxWindow dialog);
void DestroyDialogWindow(ToolboxWindow dialog);

void StoreDialogEventRoutine(ToolboxWindow dialog, DialogEventRoutine* routine);
DialogEventRoutine* EventRoutineOf(ToolboxWindow dialog);

}  // namespace hvml::dialogs
