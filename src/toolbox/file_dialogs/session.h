// One run of one of Windows' file dialogs, with a program's items and routines.
#pragma once

#include <span>
#include <variant>

#include "compression/previews/listing.h"
#include "hvml/file_dialogs.h"

namespace hvml::file_dialogs {

using Reply = std::variant<FileDialogReply*, LegacyFileDialogReply*>;
using compression::FileLister;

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

/// Lets the preview dialog hand the next open dialog a lister.
void InstallOpenDialogListing();
/// Gives the request the lister that waits for the next open dialog.
void TakeLister(Request& request);
void ForgetLister();

}  // namespace hvml::file_dialogs
