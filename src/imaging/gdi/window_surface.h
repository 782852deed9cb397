// A part of the screen, made ready for GDI to draw on.
#pragma once

#include "core/critical_section.h"
#include "core/windows/native_objects.h"
#include "hvml/window_manager.h"

namespace hvml::imaging {

/// Holds the screen's pixel mutex and a device context with the screen's palette, and ends any direct access.
class WindowSurface : Pinned {
 public:
  /// The client area of `window`; for null, the whole screen. Local coordinates put the screen's corner at `origin`.
  WindowSurface(ToolboxWindow window, Point origin);
  ~WindowSurface();

  /// Null on failure.
  HDC Context() const { return context_.Get(); }
  Rect ToDevice(const Rect& local) const;

 private:
  const CriticalSection::Guard guard_;
  windows::GdiObject<HPALETTE> ownPalette_;
  const windows::WindowContext context_;
  /// The local coordinates of the context's corner.
  const Point corner_;
};

/// The window, other than the desktop, whose local coordinates put the screen's corner at `origin`; otherwise null.
ToolboxWindow WindowWithOrigin(Point origin);

}  // namespace hvml::imaging
