// The control manager.
#pragma once

#include "hvml/window_manager.h"

namespace hvml {

#pragma pack(push, 2)

struct ControlDescription {
  ControlDescription** next;
  ToolboxWindow owner;
  Rect rect;
  Flag visible;
  uint8_t highlight;  ///< 0 is active, 254 and 255 are inactive; any other value names a highlighted part.
  int16_t value;
  int16_t minimum;
  int16_t maximum;
  void* definition;
  uint32_t data;
  void* action;
  int32_t reference;
  PString title;
  int16_t procId;
  ComponentInstance component;
  uint32_t componentFlags;
};

#pragma pack(pop)

using ControlHandle = ControlDescription**;

/// `kind` is kMouseDownEvent for a click, kKeyDownEvent for an edit, or kUpdateEvent, which comes without a control.
using DialogHitRoutine = void(ToolboxWindow dialog, ControlHandle control, EventKind kind, Word, Word);

/// Stores the routine that tells the front dialog of a hit; null if the front window is not a dialog.
inline constexpr Call<11, 33, Error(DialogHitRoutine** routine)> FetchDialogHitRoutine;
/// The control that draws itself in this Win32 window, or null.
inline constexpr Call<11, 34, ControlHandle(NativeWindow native)> FindControlForHostWindow;

}  // namespace hvml
