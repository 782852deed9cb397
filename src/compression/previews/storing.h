// Storing a file's preview, and having a preview maker make one.
#pragma once

#include "hvml/file_previews.h"
#include "hvml/preview_dialogs.h"

namespace hvml::compression {

Error StoreFilePreview(FileRefNum file, FourCc type, Handle data);
Error CreateFilePreview(FileRefNum file, const ProgressRecord* progress);
Error GetFileNameExtension(const PString* name, FourCc unused, FourCc* extension);

Error PreviewOpenFileSimple(Point where, const PString* prompt, FileFilter* fileFilter, int16_t typeCount,
                            const FourCc* types, FileDialogHook* hook, LegacyFileDialogReply* reply);
Error PreviewOpenFileDialog(Point where, const PString* prompt, FileFilter* fileFilter, int16_t typeCount,
                            const FourCc* types, FileDialogHook* hook, LegacyFileDialogReply* reply, int16_t dialogId,
                            FileDialogFilter* filter);
Error PreviewOpenFileStandard(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply);
Error PreviewOpenFileCustom(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply,
                            int16_t dialogId, Point where, FileDialogHook* hook, FileDialogFilter* filter,
                            const void* activeItems, const void* activate, void* reference);

/// The default progress display, titled "Creating Preview"; none, and the record left empty, when none opens.
ComponentInstance OpenPreviewProgress(ProgressRecord* record);
/// The preview maker for files of this type: its own, or the one for images when a graphics importer reads the type.
Component FindPreviewMaker(FourCc fileType);

}  // namespace hvml::compression
