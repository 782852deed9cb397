// Dialogs for hosts and for the media layer's own questions.
#pragma once

#include "hvml/media_dialogs.h"

namespace hvml::media {

/// From this version of the system on, dialogs may be movable modal windows and are placed by their position word.
inline constexpr int16_t kMovableModalSystemVersion = 0x0700;

ToolboxWindow NewDialogWithOptions(int16_t id, void* storage, Word ignored, uint32_t options);
void DisposeDialogAndItems(ToolboxWindow dialog);
Flag DialogFilterWithDrag(ToolboxWindow dialog, InputEvent* event, int16_t* item);
void FrameDialogItemGrey(ToolboxWindow dialog, int16_t item);
void FrameRectGrey(const Rect* rect);

}  // namespace hvml::media
