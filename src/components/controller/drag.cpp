#include "components/controller/drag.h"

#include "components/controller/input.h"
#include "components/controller/ports.h"
#include "core/handles.h"
#include "hvml/drag_and_drop.h"

namespace hvml::controller {

#pragma pack(push, 2)

/// The block that the service is given: both handlers, the receiver first.
struct DragHandlers {
  DragHandlerRecord receive;
  DragHandlerRecord tracking;
};
static_assert(OnTarget(sizeof(DragHandlers) == 12));

#pragma pack(pop)

void DisposeDragHandlers(DragHandlers* handlers) { DisposeObject(handlers); }

namespace {

// Neither is ever called, as no drag reaches a window here; a service that did call them would be refused.
Error TrackDrag(DragTrackingMessage, ToolboxWindow, void*, void*) { return Error::kDragNotAccepted; }
Error ReceiveDrop(ToolboxWindow, void*, void*) { return Error::kDragNotAccepted; }

void Uninstall(Controller& c) {
  DragState& drag = c.drag;
  if (!drag.window) return;
  RemoveDragReceiveHandler(&drag.handlers.Get()->receive, drag.window);
  RemoveDragTrackingHandler(&drag.handlers.Get()->tracking, drag.window);
  drag.window = nullptr;
  drag.handlers.Reset();
}

bool MakeHandlers(DragState& drag) {
  if (drag.handlers) return true;
  drag.handlers.Reset(NewObject<DragHandlers>(DragHandlers{
      .receive = {DragHandlerRecord::kJump, reinterpret_cast<void*>(&ReceiveDrop)},
      .tracking = {DragHandlerRecord::kJump, reinterpret_cast<void*>(&TrackDrag)},
  }));
  return static_cast<bool>(drag.handlers);
}

void Install(Controller& c) {
  DragState& drag = c.drag;
  if (!c.moviePortIsWindow || !MakeHandlers(drag)) return;
  const ToolboxWindow window = WindowOfPort(c.moviePort);
  DragHandlers* handlers = drag.handlers.Get();
  const Error received = InstallDragReceiveHandler(&handlers->receive, window, &c);
  const Error tracked = InstallDragTrackingHandler(&handlers->tracking, window, &c);
  drag.window = window;
  if (Failed(received) || Failed(tracked)) Uninstall(c);
}

}  // namespace

void InstallDragHandlers(Controller& c) {
  if (!c.drag.enabled || c.drag.window == WindowOfPort(c.moviePort)) return;
  Uninstall(c);
  Install(c);
}

void RemoveDragHandlers(Controller& c) { Uninstall(c); }

void SetDragEnabled(Controller& c, bool enabled) {
  if (enabled == c.drag.enabled) return;
  if (!enabled) RemoveDragHandlers(c);
  c.drag.enabled = enabled && HasDragService();
  if (c.drag.enabled) InstallDragHandlers(c);
}

void StartDrag(Controller& c, Point click) {
  if (!c.drag.enabled || !c.moviePortIsWindow) return;
  // The service answers that the mouse has not moved, so the click stays a click.
  HasMouseMovedFrom(ToGlobal(c.moviePort, click));
}

}  // namespace hvml::controller
