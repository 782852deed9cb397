#include "imaging/gdi/window_surface.h"

#include "core/windows/window_list.h"
#include "imaging/devices/devices.h"
#include "imaging/ports/current_port.h"
#include "imaging/screen/identity_palette.h"
#include "imaging/screen/surface_lock.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

/// GDI may wait for a surface that is locked, so this comes before any call of it.
CriticalSection& SuspendedScreenMutex() {
  DeviceHostRecord& host = **(*GetMainDisplayDevice())->host;
  SuspendScreenAccess(host);
  return PixelMutexOf(host);
}

bool HasOrigin(ToolboxWindow window, Point origin) {
  return (*window->port.pixelMap)->bounds.TopLeft() == origin &&
         windows::NativeHandleFromWindow(window) != GetDesktopWindow();
}

}  // namespace

WindowSurface::WindowSurface(ToolboxWindow window, Point origin)
    : guard_(SuspendedScreenMutex()),
      context_(windows::NativeHandleFromWindow(window)),
      corner_(window ? window->port.portRect.TopLeft() : origin) {
  // A window with a context of its own would otherwise keep what is selected here.
  SaveDC(Context());
  const PixelMapRecord& screen = MapOf(GetMainDisplayDevice());
  if (screen.pixelType != kIndexedPixels) return;

  // A palette made here only names the colours that are there, and must not displace them.
  const HPALETTE identity = IdentityPaletteOf(windows::NativeHandleFromWindow(window));
  if (!identity) ownPalette_ = MakeHostPalette(screen.colorTable);
  SelectPalette(Context(), identity ? identity : ownPalette_.Get(), !identity);
  RealizePalette(Context());
}

WindowSurface::~WindowSurface() {
  GdiFlush();
  RestoreDC(Context(), -1);
}

Rect WindowSurface::ToDevice(const Rect& local) const { return Offset(local, -corner_.h, -corner_.v); }

ToolboxWindow WindowWithOrigin(Point origin) {
  // Any port but a window's draws wherever it points, whichever window lies there.
  DrawingPort* const port = CurrentPort();
  if (port && PortIsOnScreen(*port) && ResolvePortBits(&port->bits)->bounds.TopLeft() == origin) {
    const ToolboxWindow window = windows::ListedWindow(port);
    return window && HasOrigin(window, origin) ? window : nullptr;
  }
  for (const ToolboxWindow window : windows::WindowChain()) {
    if (window->visible && origin != Point{} && HasOrigin(window, origin)) return window;
  }
  return nullptr;
}

}  // namespace hvml::imaging
