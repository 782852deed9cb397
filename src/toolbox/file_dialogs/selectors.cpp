#include "core/dispatch/serve.h"
#include "toolbox/file_dialogs/session.h"

namespace hvml {
namespace {

using file_dialogs::AskForFile;

void SaveBasic(Point, const PString* prompt, const PString* name, Word, LegacyFileDialogReply* reply) {
  AskForFile({.saves = true, .prompt = prompt, .name = name}, reply);
}

void SaveSimple(const PString* prompt, const PString* name, FileDialogReply* reply) {
  AskForFile({.saves = true, .prompt = prompt, .name = name}, reply);
}

void SaveCustom(const PString* prompt, const PString* name, FileDialogReply* reply, int16_t dialogId, Point,
                FileDialogHook* hook, FileDialogFilter* filter, const void*, const void*, void* reference) {
  AskForFile({.saves = true,
              .prompt = prompt,
              .name = name,
              .dialogId = dialogId,
              .hook = hook,
              .filter = filter,
              .reference = reference},
             reply);
}

void SaveHooked(Point where, const PString* prompt, const PString* name, FileDialogHook* hook,
                LegacyFileDialogReply* reply, int16_t dialogId, FileDialogFilter* filter) {
  if (!reply) return;
  FileDialogReply full;
  SaveCustom(prompt, name, &full, dialogId, where, hook, filter, nullptr, nullptr, nullptr);
  reply->good = full.good;
  if (!full.good) return;
  reply->volume = full.file.volume;
  reply->name.Assign(full.file.name.View());
}

void Open(file_dialogs::Request request, int16_t typeCount, const FourCc* types, file_dialogs::Reply reply) {
  static constexpr FourCc kAnyMovie[] = {"AHVW"_cc};
  file_dialogs::TakeLister(request);
  if (types && typeCount > 0) request.types = std::span(types, typeCount);
  if (request.dialogId == kPreviewFileDialog) request.types = kAnyMovie;
  AskForFile(request, reply);
}

void OpenCustom(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply,
                int16_t dialogId, Point, FileDialogHook* hook, FileDialogFilter* filter, const void*, const void*,
                void* reference) {
  Open({.dialogId = dialogId ? dialogId : kPreviewFileDialog,
        .hook = hook,
        .filter = filter,
        .fileFilter = fileFilter,
        .reference = reference},
       typeCount, types, reply);
}

void OpenHooked(Point, const PString*, FileFilter* fileFilter, int16_t typeCount, const FourCc* types,
                FileDialogHook* hook, LegacyFileDialogReply* reply, int16_t dialogId, FileDialogFilter* filter) {
  Open({.dialogId = dialogId ? dialogId : kLostFileDialog, .hook = hook, .filter = filter, .fileFilter = fileFilter},
       typeCount, types, reply);
}

constexpr Row kRows[] = {
    Serve<AskFileToSaveBasic, SaveBasic>,   Serve<AskFileToSaveSimple, SaveSimple>,
    Serve<AskFileToSaveCustom, SaveCustom>, Serve<AskFileToSaveHooked, SaveHooked>,
    Serve<AskFileToOpenCustom, OpenCustom>, Serve<AskFileToOpenHooked, OpenHooked>,
    Answer<AskFileToOpenBasicNoOp>,         Answer<AskFileToOpenSimpleNoOp>,
    Answer<FileDialogSelector9Zero>,
};

}  // namespace

extern constexpr SelectorGroup kFileDialogSelectors = kRows;

}  // namespace hvml
