// Storing a file's preview, and having a preview maker make one.
#pragma once

#include "hvml/file_previews.h"

namespace hvml::compression {

Error StoreFilePreview(FileRefNum file, FourCc type, Handle data);
Error CreateFilePreview(FileRefNum file, const ProgressRecord* progress);
Error GetFileNameExtension(const PString* name, FourCc unused, FourCc* extension);

/// The preview maker for files of this type: its own, or the one for images when a graphics importer reads the type.
Component FindPreviewMaker(FourCc fileType);

}  // namespace hvml::compression
