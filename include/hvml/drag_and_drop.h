// The drag service. No drag starts or arrives on this platform: every call does nothing and answers zero, leaving its
// out arguments as they were, so that callers written for a working service run unchanged.
#pragma once

#include "hvml/call.h"
#include "hvml/errors.h"
#include "hvml/window_manager.h"

namespace hvml {

#pragma pack(push, 2)

/// A handler as the drag service takes it: a jump to the routine, so that the record itself can be called.
struct DragHandlerRecord {
  static constexpr uint16_t kJump = 0x4EF9;

  uint16_t jump;  ///< kJump.
  void* routine;
};
static_assert(OnTarget(sizeof(DragHandlerRecord) == 6 && offsetof(DragHandlerRecord, routine) == 2));

#pragma pack(pop)

/// What the service tells a tracking handler, and what it answers to refuse; kDragNotAccepted refuses a drag or drop.
enum DragTrackingMessage : int16_t {
  kDragEnterHandler = 1,
  kDragEnterWindow = 2,
  kDragInWindow = 3,
  kDragLeaveWindow = 4,
  kDragLeaveHandler = 5,
};

/// Asks for `handler` to be told of drags over `window`; `refCon` is given back to it.
inline constexpr Call<13, 1, Error(const DragHandlerRecord* handler, ToolboxWindow window, void* refCon)>
    InstallDragTrackingHandler;
/// Asks for `handler` to be given what is dropped in `window`.
inline constexpr Call<13, 2, Error(const DragHandlerRecord* handler, ToolboxWindow window, void* refCon)>
    InstallDragReceiveHandler;
/// Does nothing.
inline constexpr Call<13, 3, Error(const DragHandlerRecord* handler, ToolboxWindow window)> RemoveDragTrackingHandler;
/// Does nothing.
inline constexpr Call<13, 4, Error(const DragHandlerRecord* handler, ToolboxWindow window)> RemoveDragReceiveHandler;
/// Whether the mouse, held down at `start` (global), has moved far enough to begin a drag. Always false here.
inline constexpr Call<13, 37, bool(Point start)> HasMouseMovedFrom;

}  // namespace hvml
