// The open-file dialog with a preview panel: it shows the selected file's preview, makes one on request, and can be
// folded away. The choice to show the panel is remembered in the media preferences.
//
// Hooks, filters and the reply are those of the toolbox's file dialogs (file_dialogs.h); the host's routines are
// called before the panel acts.
#pragma once

#include "hvml/file_dialogs.h"

namespace hvml {

/// The dialog of the older style, whose id 0 stands for.
inline constexpr int16_t kLegacyPreviewFileDialog = -19134;

/// PreviewOpenFileDialog with the library's dialog and no event filter.
inline constexpr Call<3, 65,
                      Error(Point where, const PString* prompt, FileFilter* fileFilter, int16_t typeCount,
                            const FourCc* types, FileDialogHook* hook, LegacyFileDialogReply* reply)>
    PreviewOpenFileSimple;
/// The older style. `dialogId` 0 is kLegacyPreviewFileDialog.
inline constexpr Call<3, 66,
                      Error(Point where, const PString* prompt, FileFilter* fileFilter, int16_t typeCount,
                            const FourCc* types, FileDialogHook* hook, LegacyFileDialogReply* reply, int16_t dialogId,
                            FileDialogFilter* filter)>
    PreviewOpenFileDialog;
/// The newer style when the system has it, else the older one.
inline constexpr Call<3, 67,
                      Error(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply)>
    PreviewOpenFileStandard;
/// The newer style with a program's own dialog and routines; without that style it only clears the reply's `good`.
/// `dialogId` 0 is kPreviewFileDialog.
inline constexpr Call<3, 68,
                      Error(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply,
                            int16_t dialogId, Point where, FileDialogHook* hook, FileDialogFilter* filter,
                            const void* activeItems, const void* activate, void* reference)>
    PreviewOpenFileCustom;

}  // namespace hvml
