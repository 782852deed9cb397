// The documents that reach the host's document-open routine: from a command line, or dropped on a window.
#pragma once

#include <windows.h>

#include "hvml/window_manager.h"

namespace hvml::windows {

void SetDocumentOpenRoutine(DocumentOpenRoutine* routine);
void ForgetDocuments();

/// Has the next OpenAwaitedDocuments open the documents on this process's command line.
void AwaitCommandLineDocuments();
void OpenAwaitedDocuments();

/// Hands the documents on this process's command line to the frame window of another.
void SendCommandLineToInstance(HWND frame);

/// These two take the arguments of WM_COPYDATA and of WM_DROPFILES.
void OpenCopiedDocument(WPARAM sender, LPARAM data);
void OpenDroppedFiles(WPARAM drop);

}  // namespace hvml::windows
