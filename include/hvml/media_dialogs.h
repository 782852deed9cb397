// Small services for a host's own dialogs: a dialog made from resources with options, a modal filter that lets it be
// dragged, grey frames, and disposal together with the item list.
#pragma once

#include "hvml/dialogs.h"

namespace hvml {

/// Options of NewDialogWithOptions.
enum DialogOptions : uint32_t {
  kDefaultItemOption = 1,  ///< Item 1 is the default item.
  kCancelItemOption = 2,   ///< Item 2 is the cancel item.
  kDialogFlagOption = 4,   ///< Sets the dialog's option flag.
  kMovableModalOption = 8,
};

/// From the 'DLOG' of this id and the 'DITL' it names, found in the resource chain; null when either is missing or
/// the dialog cannot be made. The 'DLOG' may hold a position word after its title.
inline constexpr Call<2, 581, ToolboxWindow(int16_t id, void* storage, Word ignored, uint32_t options)>
    NewDialogWithOptions;
/// Closes the dialog and releases its item list, and its record if the library made that.
inline constexpr Call<2, 646, void(ToolboxWindow dialog)> DisposeDialogAndItems;
/// A modal filter: the standard one, and a drag of the dialog by its title bar.
inline constexpr Call<2, 566, DialogFilter> DialogFilterWithDrag;
/// Frames the item's rectangle in grey.
inline constexpr Call<2, 567, void(ToolboxWindow dialog, int16_t item)> FrameDialogItemGrey;
/// Frames a rectangle of the current port in the colour between its foreground and background, or a grey pattern.
inline constexpr Call<2, 568, void(const Rect* rect)> FrameRectGrey;

}  // namespace hvml
