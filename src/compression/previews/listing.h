// How the preview dialog has the next open dialog list files by their contents. Windows' own filter can only hear of
// a selected file, not hide one, so the file dialogs, which lie above this layer, install the routine that passes
// them a lister.
#pragma once

#include "hvml/file_dialogs.h"

namespace hvml::compression {

/// True lists the file even where the dialog's types would not; false leaves it to them.
using FileLister = Flag(const FileParamBlock* file, void* reference);
/// The next open dialog asks `lister` about each file of the folders it shows, with `reference`; null forgets a lister
/// that no dialog has taken yet.
using OpenDialogListing = void(FileLister* lister, void* reference);

void InstallOpenDialogListing(OpenDialogListing* routine);
/// Does nothing until a routine is installed.
void ListNextOpenDialogThrough(FileLister* lister, void* reference);

}  // namespace hvml::compression
