/*
 * Carries the steps that the derived controls share. MakeWindow creates a hidden window from the
 * control's record, the kind then attaches its hook, and HandOver shows the window and gives it to
 * the base. Before acting on a click, a kind asks the filter kept by the base, with the owner's
 * port current.
 */
#include "toolbox/controls/native_control.h"

#include "core/events/events.h"
#include "core/windows/window_list.h"
#include "imaging/scopes.h"

namespace hvml::controls {
namespace {

Rect GrownTo(const Rect& rect, int height) {
  if (rect.Height() >= height) return rect;
  // A rectangle from 10 to 20 that must be 16 high starts at 10 + (10 - 16) / 2 = 7 and ends at
  // 23, so its middle stays at 15.
  const int top = rect.top + (rect.Height() - height) / 2;
  return RectOf(top, rect.left, top + height, rect.right);
}

}  // namespace

OwnerPortScope::OwnerPortScope(ToolboxWindow owner)
    : owner_(owner), saved_(imaging::ExchangeCurrentPort(AsPort(&owner->port))) {}

OwnerPortScope::~OwnerPortScope() {
  if (saved_ != AsPort(&owner_->port) || windows::ListedWindow(owner_)) imaging::ExchangeCurrentPort(saved_);
}

Error NativeControl::MakeWindow(ControlHandle handle, const ControlLook& look) {
  control = handle;
  Record().rect = GrownTo(Record().rect, look.minimumHeight);
  window = CreateChild(look.child, look.showsTitle ? Record().title.View() : "", Record().rect, OwnerWindow());
  return window ? Error::kNone : Error::kOutOfMemory;
}

Error NativeControl::HandOver() const {
  if (Record().visible) ShowWindow(window, SW_SHOW);
  return control_component::SetNativeWindow(delegate, window);
}

Error NativeControl::Dispose(ControlHandle handle) {
  // Comes first, so that messages sent while the base disposes of the control no longer reach this
  // storage.
  hook.Detach();
  window = nullptr;
  return control_component::Dispose(delegate, handle);
}

bool NativeControl::MayAct(EventKind kind, uint32_t message, Point global) const {
  ControlFilter* filter = nullptr;
  control_component::GetFilter(delegate, &filter);
  if (!filter) return true;
  InputEvent event = {.kind = kind, .message = message, .position = global, .modifiers = events::GetEventModifiers()};
  // The filter gets the event by address and may rewrite it. The control acts only if the filter
  // agrees and has left the kind as it was.
  return filter(control, &event) && event.kind == kind;
}

bool NativeControl::MayActOnClick(const Message& click) const {
  // The filter may close the dialog that holds the control.
  const OwnerPortScope port(Record().owner);
  return MayAct(kMouseDownEvent, 0, click.WhereOnScreen());
}

}  // namespace hvml::controls
