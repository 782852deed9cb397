// The dialog manager.
#pragma once

#include "hvml/window_manager.h"

namespace hvml {

/// The type of an item that the program draws itself. Its handle is a routine, not a control.
inline constexpr int16_t kUserDialogItem = 0;
/// Added to the type of an item that reports no hits.
inline constexpr int16_t kDisabledDialogItem = 0x80;

#pragma pack(push, 2)

/// The record of a window of kDialogWindowKind. Item numbers start at 1; 0 is none.
struct DialogWindowRecord {
  ToolboxWindowRecord window;
  Handle items;
  int16_t focusedEditIndex;  ///< From 0; -1 for none.
  int16_t cancelItem;
  int16_t defaultItem;
};

#pragma pack(pop)

inline DialogWindowRecord* AsDialog(ToolboxWindow window) { return reinterpret_cast<DialogWindowRecord*>(window); }

/// Any output may be null. An item that does not exist stores nothing.
inline constexpr Call<12, 24, void(ToolboxWindow dialog, int16_t item, int16_t* type, Handle* handle, Rect* rect)>
    ReadDialogItem;

/// Whether the event is a key-down of Escape, or of "." with the command modifier.
inline constexpr Call<12, 48, bool(const InputEvent* event)> IsCancelKeyEvent;
/// Takes key-down events from the queue until one is a cancel key, which it copies to `event` if that is given.
inline constexpr Call<12, 49, bool(InputEvent* event)> FindQueuedCancelKey;

/// The same two calls, among the system utilities.
inline constexpr Call<23, 40, bool(const InputEvent* event)> CancelKeyEventEntry;
inline constexpr Call<23, 41, bool(InputEvent* event)> FindQueuedCancelKeyEntry;

}  // namespace hvml
