/*
 * Takes document paths from the command line, from another instance and from files dropped on the
 * frame, and passes them as file specifications to a single registered routine. All three ways
 * meet in `OpenDocument`, which ignores a path if no routine is set, if it is too long or if no
 * specification can be made. Paths are not kept for later, so the routine must be registered
 * before they arrive.
 */
#include "core/windows/documents.h"

#include <shellapi.h>
#include <utility>

#include "core/host/command_lines.h"
#include "core/host/paths.h"
#include "hvml/files.h"

namespace hvml::windows {
namespace {

/// Marks a WM_COPYDATA whose data is the zero-terminated path of a document.
constexpr WPARAM kOpenDocumentRequest = 666;
constexpr size_t kMaxPathLength = sizeof(PString::text);

DocumentOpenRoutine* gOpenDocument = nullptr;
bool gCommandLineAwaited = false;

void OpenDocument(std::string_view path) {
  // Checked before the conversion, so that a long path is refused rather than cut to name another
  // file.
  if (!gOpenDocument || path.size() > kMaxPathLength) return;
  const PString name = PString::From(path);
  FileSpec document;
  if (!Failed(MakeFileSpecChecked(0, 0, &name, &document))) gOpenDocument(&document);
}

/// A drop may name a file by its short name.
std::string WithLongFileName(const char* path) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  // The search answers the name without its folder, so the folder is put back as it was given.
  return std::string(host::FolderPartOfPath(path)) + found.cFileName;
}

}  // namespace

void SetDocumentOpenRoutine(DocumentOpenRoutine* routine) { gOpenDocument = routine; }

void ForgetDocuments() {
  gOpenDocument = nullptr;
  gCommandLineAwaited = false;
}

void AwaitCommandLineDocuments() { gCommandLineAwaited = true; }

void OpenAwaitedDocuments() {
  // Cleared before anything is opened, so the command line is used once even if the routine leads
  // back here.
  if (!std::exchange(gCommandLineAwaited, false)) return;
  for (const std::string_view path : host::ArgumentsOf(GetCommandLineA())) OpenDocument(path);
}

void SendCommandLineToInstance(HWND frame) {
  for (const std::string_view argument : host::ArgumentsOf(GetCommandLineA())) {
    std::string path(argument);
    // The size counts the closing zero, without which the receiver ignores the path.
    COPYDATASTRUCT data = {kOpenDocumentRequest, static_cast<DWORD>(path.size() + 1), path.data()};
    // Sending waits for the receiver, so the local path outlives its use.
    SendMessageA(frame, WM_COPYDATA, kOpenDocumentRequest, reinterpret_cast<LPARAM>(&data));
  }
}

void OpenCopiedDocument(WPARAM sender, LPARAM data) {
  const auto* copied = reinterpret_cast<const COPYDATASTRUCT*>(data);
  if (sender != kOpenDocumentRequest || !copied || !copied->lpData) return;
  const std::string_view bytes(static_cast<const char*>(copied->lpData), copied->cbData);
  const size_t length = bytes.find('\0');
  if (length != std::string_view::npos) OpenDocument(bytes.substr(0, length));
}

void OpenDroppedFiles(WPARAM handle) {
  constexpr UINT kCountOfFiles = 0xFFFFFFFF;
  const auto drop = reinterpret_cast<HDROP>(handle);
  POINT where = {};
  // The point is in client coordinates: a negative `y` lies above the content, as on the caption
  // or menu bar.
  DragQueryPoint(drop, &where);

  // A drop into the content is not meant for the program as a whole.
  const UINT count = where.y < 0 ? DragQueryFileA(drop, kCountOfFiles, nullptr, 0) : 0;
  for (UINT i = 0; i < count; ++i) {
    char path[MAX_PATH] = {};
    if (DragQueryFileA(drop, i, path, sizeof path) <= kMaxPathLength) OpenDocument(WithLongFileName(path));
  }
  // Frees the drop, also when its files were ignored.
  DragFinish(drop);
}

}  // namespace hvml::windows
