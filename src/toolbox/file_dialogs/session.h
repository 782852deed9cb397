// One run of one of Windows' file dialogs, with a program's items and routines.
#pragma once

#include <span>
#include <variant>

#include "hvml/file_dialogs.h"

namespace hvml::file_dialogs {

using Reply = std::variant<FileDialogReply*, LegacyFileDialogReply*>;
/// True lists the file even where the dialog's types would not; false leaves it to them.
using FileLister = Flag(const FileParamBlock* file, void* reference);

struct Request {
  bool saves = false;
  const PString* prompt = nullptr;
  const PString* name = nullptr;
  std::span<const FourCc> types;
  int16_t dialogId = 0;  ///< 0 for no items of the program's.
  FileDialogHook* hook = nullptr;
  FileDialogFilter* filter = nullptr;
  FileFilter* fileFilter = nullptr;
  void* reference = nullptr;
  FileLister* lister = nullptr;
  void* listerReference = nullptr;
};

void AskForFile(const Request& request, Reply reply);

/// The next open dialog asks `lister` about each file of the folders it shows, with `reference`; null forgets a lister
/// that no dialog has taken yet. Windows' own filter can only hear of a selected file, not hide one, so a dialog that
/// must list files by their contents (the preview dialog's convertible files) hands the file dialog a lister instead.
void ListNextOpenDialogThrough(FileLister* lister, void* reference);
/// Gives the request the lister that waits for the next open dialog.
void TakeLister(Request& request);
void ForgetLister();

}  // namespace hvml::file_dialogs
