// Asking the user for a file to open or a name to save under, through Windows' own dialogs.
//
// A program may add the items of a 'DLOG' to them. Its first 10 items (12 when saving) stand for the dialog's own
// controls and are hidden, so that they take no clicks, and the dialog grows for the others: those beyond the first
// ones' right lie as far to the right of the dialog's own controls, which keep their place; those above the first ones
// push them down. Any routine may be null. The `where` arguments are not used: a dialog is always centred.
#pragma once

#include "hvml/dialogs.h"
#include "hvml/files.h"

namespace hvml {

/// The library's own dialogs, which the open calls take for id 0. The first offers only movie files.
inline constexpr int16_t kPreviewFileDialog = -19133;
inline constexpr int16_t kLostFileDialog = -19102;

/// What a dialog hook is told, besides the number of a program's item that was hit.
enum FileDialogNotice : int16_t {
  kFileDialogClosing = -2,
  kFileDialogOpening = -1,
  kFileSelectionChanged = 7,
  kFileNameEdited = 10,
  kFileDialogIdle = 100,
};

using FileDialogHook = int16_t(int16_t item, ToolboxWindow dialog, void* reference);
/// True if it has dealt with the event.
using FileDialogFilter = Flag(ToolboxWindow dialog, InputEvent* event, int16_t* item, void* reference);
/// Hears of each file that is selected. It cannot hide any.
using FileFilter = Flag(FileParamBlock* file, void* reference);

#pragma pack(push, 2)

/// All zeros unless the user has confirmed a file. While the dialog runs, `file` follows the selection. A name whose
/// full path is longer than the 255 characters that a reply holds is refused: OK then ends the dialog as Cancel does.
struct FileDialogReply {
  Flag good;
  Flag replacing;
  FourCc type;  ///< From the name's extension; '????' without a known one.
  FileSpec file;
  int16_t reserved268[2];
  Flag isFolder;
  uint8_t reserved273[7];
};
static_assert(sizeof(FileDialogReply) == 280);

struct LegacyFileDialogReply {
  Flag good;
  Flag reserved;
  FourCc type;
  int16_t volume;
  int16_t version;
  PString name;  ///< The full host path.
};
static_assert(sizeof(LegacyFileDialogReply) == 266);

#pragma pack(pop)

/// Asks for a name to save under, offering `name`; `prompt` may be null.
inline constexpr Call<38, 1,
                      void(Point where, const PString* prompt, const PString* name, Word, LegacyFileDialogReply* reply)>
    AskFileToSaveBasic;
/// The same, with the full reply.
inline constexpr Call<38, 6, void(const PString* prompt, const PString* name, FileDialogReply* reply)>
    AskFileToSaveSimple;
/// The same, with a program's 'DLOG', hook and filter; `reference` goes to them.
inline constexpr Call<38, 2,
                      void(const PString* prompt, const PString* name, FileDialogReply* reply, int16_t dialogId,
                           Point where, FileDialogHook* hook, FileDialogFilter* filter, const void* unused,
                           const void* unused2, void* reference)>
    AskFileToSaveCustom;
/// Writes only the reply's `good` and, if that is set, its volume and name.
inline constexpr Call<38, 4,
                      void(Point where, const PString* prompt, const PString* name, FileDialogHook* hook,
                           LegacyFileDialogReply* reply, int16_t dialogId, FileDialogFilter* filter)>
    AskFileToSaveHooked;

/// Asks for a file to open, of one of the types if any are given. Dialog id 0 is kPreviewFileDialog, which offers only
/// movies.
inline constexpr Call<38, 8,
                      void(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply,
                           int16_t dialogId, Point where, FileDialogHook* hook, FileDialogFilter* filter,
                           const void* unused, const void* unused2, void* reference)>
    AskFileToOpenCustom;
/// The same with the short reply; dialog id 0 is kLostFileDialog.
inline constexpr Call<38, 5,
                      void(Point where, const PString* unused, FileFilter* fileFilter, int16_t typeCount,
                           const FourCc* types, FileDialogHook* hook, LegacyFileDialogReply* reply, int16_t dialogId,
                           FileDialogFilter* filter)>
    AskFileToOpenHooked;

/// Does nothing.
inline constexpr Call<38, 3, void()> AskFileToOpenBasicNoOp;
/// Does nothing.
inline constexpr Call<38, 7, void()> AskFileToOpenSimpleNoOp;
/// Does nothing and answers 0.
inline constexpr Call<38, 9, int32_t()> FileDialogSelector9Zero;

}  // namespace hvml
