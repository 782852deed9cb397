/*
 * Keeps the toolbox windows in a singly linked list whose head sits in low memory, and translates
 * between them, their ports and their Win32 handles. The look-ups walk the chain and answer null
 * when nothing matches. Raising a window means unlinking it and linking it again at the head, in
 * that order.
 */
#include "core/windows/window_list.h"

#include "core/low_memory/low_memory.h"
#include "core/windows/binding.h"
#include "core/windows/frame.h"

namespace hvml::windows {

ToolboxWindow FirstWindow() { return IsPort(gLowMemory.windowList) ? AsWindow(gLowMemory.windowList) : nullptr; }

ToolboxWindow ListedWindow(const void* windowOrPort) {
  for (const ToolboxWindow window : WindowChain()) {
    // Only addresses are compared, so the argument may be null or point to anything; it is not
    // read through.
    if (window == windowOrPort) return window;
  }
  return nullptr;
}

ToolboxWindow WindowFromNativeHandle(HWND native) {
  for (const ToolboxWindow window : WindowChain()) {
    if (BindingOf(window).native == native) return window;
  }
  return nullptr;
}

HWND NativeHandleFromWindow(const void* windowOrPort) {
  const ToolboxWindow window = ListedWindow(windowOrPort);
  return window ? BindingOf(window).native : nullptr;
}

ToolboxWindow FrontToolboxWindow() {
  const HWND active = GetActiveWindow();
  return IsFrameWindow(active) ? nullptr : WindowFromNativeHandle(active);
}

ToolboxWindow CurrentPortWindow() { return ListedWindow(GetCurrentPort(nullptr)); }

HWND CurrentPortNativeWindow() { return NativeHandleFromWindow(GetCurrentPort(nullptr)); }

HWND OwnerWindowForDialogs() {
  if (const HWND front = NativeHandleFromWindow(FrontToolboxWindow())) return front;
  if (FrameState().window) return FrameState().window;
  // Climbs from the topmost window to the end of its chain of parents or owners.
  HWND top = GetTopWindow(nullptr);
  while (const HWND parent = GetParent(top)) top = parent;
  return top;
}

void LinkWindowInFront(ToolboxWindow window) {
  // The window must not be in the list: one already at the head would become its own successor,
  // and the chain would never end.
  window->next = FirstWindow();
  gLowMemory.windowList = AsPort(window);
}

void UnlinkWindow(ToolboxWindow window) {
  if (FirstWindow() == window) gLowMemory.windowList = AsPort(window->next);
  for (const ToolboxWindow earlier : WindowChain()) {
    if (earlier->next == window) earlier->next = window->next;
  }
}

void RaiseActiveHostWindowInList() {
  const ToolboxWindow active = WindowFromNativeHandle(GetActiveWindow());
  if (!active) return;
  UnlinkWindow(active);
  LinkWindowInFront(active);
}

void EmptyWindowList() { gLowMemory.windowList = nullptr; }

}  // namespace hvml::windows
