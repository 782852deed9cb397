// A toolbox dialog round a Win32 dialog of the host's, for adding a program's items to the standard file dialogs.
#pragma once

#include "hvml/dialogs.h"

namespace hvml::dialogs {

/// Binds `native` and gives it the items of a 'DLOG', of which the first `placeholders` stand for its own controls and
/// stay hidden. The dialog and `hostArea` grow to make room for the others; if there are any, the dialog's new size is
/// stored. Without the 'DLOG' the dialog has no items. Null on failure.
ToolboxWindow EmbedDialogInHostDialog(NativeWindow native, int16_t id, Rect* hostArea, int16_t placeholders,
                                      ControlFilter* filter, int32_t reference, int16_t* width, int16_t* height);
/// Leaves the Win32 dialog to the host.
void DestroyEmbeddedDialog(ToolboxWindow dialog);

/// The first item with this control, or 0.
int16_t DialogItemOfControl(ToolboxWindow dialog, ControlHandle control);

}  // namespace hvml::dialogs
