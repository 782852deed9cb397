/*
 * Turns a host's events into controller actions. HandleEvent sorts them by kind: mouse, key and
 * activation events go out through the component's own calls on c.target, whose counterparts here
 * pack them into actions, while idle, suspend and resume go straight to PerformAction. The stored
 * modifiers are cleared first, so what one event leaves there lasts at most until the next.
 */
#include "components/controller/events.h"

#include "components/controller/input.h"
#include "components/controller/updates.h"
#include "hvml/window_manager.h"

namespace hvml::controller {
namespace {

Flag HandleMouseDown(Controller& c, const InputEvent& event) {
  ToolboxWindow window = nullptr;
  const int16_t part = FindWindowPartAtPoint(event.position, &window);
  // A click in the menu bar is the host's to handle, but its modifiers are kept for an edit that
  // may be chosen there.
  if (part == kInMenuBar) c.eventModifiers = event.modifiers;
  if (!window || (part != kInSystemWindow && part != kInContent && part != kInGrowBox)) return false;

  const PortScope port(&window->port);
  Point local = event.position;
  GlobalPointToPort(&local);
  return movie_controller::Click(c.target, &window->port, local, event.time, event.modifiers);
}

}  // namespace

Flag HandleEvent(Controller& c, const InputEvent* event) {
  constexpr uint32_t kMessageKindMask = 0xFF000000;
  c.eventModifiers = 0;
  if (!event) return false;
  switch (event->kind) {
    case kMouseDownEvent: return HandleMouseDown(c, *event);
    case kKeyDownEvent:
    case kAutoKeyEvent: return movie_controller::Key(c.target, event->Character(), event->modifiers);
    case kUpdateEvent: return ServeUpdate(c, FromWords<Port>(event->message));
    case kActivateEvent:
      movie_controller::Activate(c.target, FromWords<Port>(event->message), event->modifiers & kActiveModifier);
      return false;
    case kNullEvent:
      PerformAction(c, Action::kIdle, event->message);
      // Left for a paste or clear that the host asks for before the next event.
      c.eventModifiers = event->modifiers;
      return false;
    case kSystemEvent:
      if ((event->message & kMessageKindMask) != kSuspendResumeMessage) return false;
      PerformAction(c, event->message & kResumeFlag ? Action::kResume : Action::kSuspend);
      return false;
    default: return false;
  }
}

Error Draw(Controller& c, Port port) {
  Send(c, Action::kDraw, port);
  return Error::kNone;
}

Error Activate(Controller& c, Port port, bool active) {
  // A port other than the bar's is passed over without an error.
  if (port == c.port) PerformAction(c, active ? Action::kActivate : Action::kDeactivate);
  return Error::kNone;
}

Error Idle(Controller& c) {
  PerformAction(c, Action::kIdle, CurrentModifiers());
  return Error::kNone;
}

Flag Key(Controller& c, uint8_t key, uint32_t modifiers) {
  InputEvent event = {kKeyDownEvent, key, 0, {}, static_cast<uint16_t>(modifiers)};
  return Send(c, Action::kKeyDown, &event);
}

Flag Click(Controller& c, Port port, Point local, uint32_t ticks, uint32_t modifiers) {
  // Unlike a host's mouse event, this one carries the port in its message and a position local to
  // that port.
  InputEvent event = {kMouseDownEvent, ToWords(port), ticks, local, static_cast<uint16_t>(modifiers)};
  return Send(c, Action::kMouseDown, &event);
}

}  // namespace hvml::controller
