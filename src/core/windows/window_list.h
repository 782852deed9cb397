// The toolbox windows, front to back, and the Win32 windows behind them. The desktop is one of them.
#pragma once

#include <windows.h>

#include "hvml/window_manager.h"

namespace hvml::windows {

/// Null when there is none.
ToolboxWindow FirstWindow();

/// `for (ToolboxWindow window : WindowChain())`, in a loop that closes no window and sends no message.
class WindowChain {
 public:
  explicit WindowChain(ToolboxWindow first = FirstWindow()) : window_(first) {}

  WindowChain begin() const { return *this; }
  WindowChain end() const { return WindowChain(nullptr); }
  ToolboxWindow operator*() const { return window_; }
  void operator++() { window_ = window_->next; }
  friend bool operator==(WindowChain, WindowChain) = default;

 private:
  ToolboxWindow window_;
};

/// The window that this port, or whatever else it is, turns out to be; otherwise null.
ToolboxWindow ListedWindow(const void* windowOrPort);
ToolboxWindow WindowFromNativeHandle(HWND native);
HWND NativeHandleFromWindow(const void* windowOrPort);
ToolboxWindow FrontToolboxWindow();

/// Both null when the current port is not a window's.
ToolboxWindow CurrentPortWindow();
HWND CurrentPortNativeWindow();

/// The front window, else the frame window, else whichever window is on top.
HWND OwnerWindowForDialogs();

void LinkWindowInFront(ToolboxWindow window);
void UnlinkWindow(ToolboxWindow window);
void RaiseActiveHostWindowInList();
void EmptyWindowList();

}  // namespace hvml::windows
