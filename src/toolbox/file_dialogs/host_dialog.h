// The window of Windows' own file dialog, and what a program that draws in it needs.
#pragma once

#include <windows.h>

#include "hvml/window_manager.h"

namespace hvml::file_dialogs {

// Properties of the dialog's window.
inline constexpr char kOriginProperty[] = "OriginPoint";
inline constexpr char kPlacedProperty[] = "pNotSized";

/// Moves the dialog's contents by (-dh, -dv), as when a preview beside them goes away. 0 takes back the last such move.
void PlaceHostFileDialog(ToolboxWindow dialog, int16_t dh, int16_t dv);

/// For the current port. Answers the colour that it had.
RgbColor UseMenuColorAsBackground();

}  // namespace hvml::file_dialogs
