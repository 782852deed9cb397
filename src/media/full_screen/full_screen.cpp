#include "media/full_screen/full_screen.h"

#include <windows.h>

#include <new>

#include "core/handles.h"
#include "hvml/color.h"
#include "hvml/cursors.h"
#include "hvml/host_services.h"
#include "hvml/low_memory.h"
#include "hvml/math.h"
#include "hvml/menus.h"
#include "hvml/shapes.h"
#include "hvml/window_alignment.h"
#include "hvml/window_manager.h"
#include "imaging/scopes.h"
#include "media/errors.h"
#include "support/fixed_point.h"

namespace hvml {

/// Everything here is undone by FullScreenEnd, in the reverse order.
struct FullScreenState {
  ToolboxWindow window = nullptr;
  DWORD thread = 0;  ///< The one that began it: the cursor's display count and the windows are that thread's.
  HWND cursorMessenger = nullptr;  ///< Without a cover, the hidden window that carries the cursor back to that thread.
  int16_t savedMenuBarHeight = 0;
  OwnedRegion savedDesktop;
  DrawingPort* savedPort = nullptr;
  bool cursorHidden = false;
  bool menuBarHidden = false;
  bool taskbarWasShown = false;
  DeviceHandle device = nullptr;
  bool scaleChanged = false;
  int16_t savedScaleFlags = 0;
  Fixed savedScale = kFixedOne;
};

namespace media {
namespace {

const Rect& BoundsOf(DeviceHandle device) { return (*(*device)->pixelMap)->bounds; }

struct Size {
  int16_t width;
  int16_t height;
};

/// The size that the screen will have: scaled so that the wanted size fits it, if the device can be scaled so far.
Size ScreenSize(FullScreenState& state, Size wanted, bool sizeOnly) {
  const Rect& bounds = BoundsOf(state.device);
  const Size own = {static_cast<int16_t>(bounds.Width()), static_cast<int16_t>(bounds.Height())};
  if (wanted.width == 0 || wanted.height == 0) return own;

  const Fixed scale = std::min(DivideFixed(own.width * kFixedOne, wanted.width * kFixedOne),
                               DivideFixed(own.height * kFixedOne, wanted.height * kFixedOne));
  Fixed supported = scale;
  const int16_t depth = (*(*state.device)->pixelMap)->pixelSize;
  if (Failed(DeviceScaleSupported(state.device, depth, &supported)) || supported != scale) return own;

  const Size scaled = {static_cast<int16_t>(DivideFixed(own.width * kFixedOne, scale) >> math::kFixedBits),
                       static_cast<int16_t>(DivideFixed(own.height * kFixedOne, scale) >> math::kFixedBits)};
  if (sizeOnly) return scaled;
  if (Failed(GetDeviceScale(state.device, &state.savedScale, &state.savedScaleFlags)) ||
      Failed(SetDeviceScale(state.device, scale))) {
    return own;
  }
  state.scaleChanged = true;
  return scaled;
}

Rect CoveredArea(const FullScreenState& state, bool keepMenuBar, bool mainDevice) {
  Rect area = BoundsOf(state.device);
  if (keepMenuBar && mainDevice) area.top += GetMenuBarHeight();
  return area;
}

/// As `behind`, asks for a window in front of all others.
ToolboxWindow InFrontOfAll() { return reinterpret_cast<ToolboxWindow>(-1); }

// The covering window erases itself to its colour whenever any of it is drawn again, so that neither a window that
// passes over it nor a new frame takes the colour back. The cursor's display count and the windows are the beginning
// thread's: another thread that ends full-screen mode asks that thread, through the cover or, without one, a hidden
// window, to show the cursor and destroy the window, which it does as it next handles its messages.

constexpr const char* kThreadWindowProperty = "HVFullScreenWindow";
/// Posted by a thread that ends full-screen mode to a window of the thread that began it; with kShowCursorToo, that
/// thread also shows the cursor that it hid.
constexpr UINT kEndOnOwnThread = WM_APP + 0x3F5;
constexpr WPARAM kShowCursorToo = 1;

struct ThreadWindow {
  WNDPROC procedure;  ///< The window's own.
  HBRUSH brush;       ///< What the cover erases itself to; none for a hidden window or a cover without a colour.
};

LRESULT CALLBACK ThreadWindowProcedure(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* const own = static_cast<ThreadWindow*>(GetPropA(native, kThreadWindowProperty));
  if (!own) return DefWindowProcA(native, message, wParam, lParam);
  const WNDPROC procedure = own->procedure;
  switch (message) {
    case WM_ERASEBKGND: {
      if (!own->brush) break;
      RECT client;
      GetClientRect(native, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, own->brush);
      return true;
    }
    case kEndOnOwnThread:
      if (wParam & kShowCursorToo) ShowHostCursor();
      DestroyWindow(native);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongA(native, GWL_WNDPROC, reinterpret_cast<LONG>(procedure));
      RemovePropA(native, kThreadWindowProperty);
      if (own->brush) DeleteObject(own->brush);
      delete own;
      break;
  }
  return CallWindowProcA(procedure, native, message, wParam, lParam);
}

/// False on failure; the brush is then deleted.
bool TakeOverProcedure(HWND native, HBRUSH brush) {
  auto* const own = new (std::nothrow) ThreadWindow{nullptr, brush};
  if (!own || !SetPropA(native, kThreadWindowProperty, own)) {
    if (brush) DeleteObject(brush);
    delete own;
    return false;
  }
  own->procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongA(native, GWL_WNDPROC, reinterpret_cast<LONG>(static_cast<WNDPROC>(ThreadWindowProcedure))));
  return true;
}

/// Asks the thread of `native` to end what it holds, unless that is this thread. False if it was not asked.
bool EndOnOwnThread(HWND native, DWORD owner, bool showCursor) {
  return owner != GetCurrentThreadId() && IsWindow(native) &&
         PostMessageA(native, kEndOnOwnThread, showCursor ? kShowCursorToo : 0, 0);
}

/// The brush of the colour that the device shows for `color`; on an indexed screen, its own entry, undithered.
HBRUSH BrushFor(const RgbColor& color, DeviceHandle device) {
  const PixelMapRecord& map = **(*device)->pixelMap;
  RgbColor shown = color;
  {
    const DeviceScope scope(device);
    ColorIndexToRgb(RgbToColorIndex(&color), &shown);
  }
  const COLORREF rgb = RGB(shown.red >> 8, shown.green >> 8, shown.blue >> 8);
  return CreateSolidBrush(map.pixelSize <= 8 ? rgb | PALETTERGB(0, 0, 0) : rgb);
}

/// A window over the whole of the device's bounds: a plain box loses the border that the window layer gives it.
Error MakeCover(HWND native, const Rect& bounds, const RgbColor* color, DeviceHandle device) {
  SetWindowLongA(native, GWL_STYLE, GetWindowLongA(native, GWL_STYLE) & ~(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME));
  SetWindowPos(native, HWND_TOP, bounds.left, bounds.top, bounds.Width(), bounds.Height(),
               SWP_FRAMECHANGED | SWP_NOACTIVATE);
  const HBRUSH brush = color ? BrushFor(*color, device) : nullptr;
  if (color && !brush) return Error::kOutOfMemory;
  return TakeOverProcedure(native, brush) ? Error::kNone : Error::kOutOfMemory;
}

Result<ToolboxWindow> CoverScreen(const Rect& area, const RgbColor* color, DeviceHandle device) {
  static constexpr PString kNoTitle = {};
  const int16_t saved = GetLowMemWord_09FA();
  SetLowMemWord_09FA(0);
  // Shown only once it has its shape and its colour.
  const ToolboxWindow window =
      NewToolboxWindow(nullptr, &area, &kNoTitle, false, kPlainBoxWindow, InFrontOfAll(), false, 0);
  SetLowMemWord_09FA(saved);
  if (!window) return Error::kOutOfMemory;
  const auto native = static_cast<HWND>(NativeHandleFromWindow(window));
  if (const Error error = MakeCover(native, area, color, device); Failed(error)) {
    CloseToolboxWindow(window);
    return error;
  }
  ShowToolboxWindow(window);
  UpdateWindow(native);

  if (color) {
    const PortScope port(AsPort(window));
    RgbColor fore;
    GetForeRgb(&fore);
    SetForeRgb(color);
    PaintRectShape(&window->port.portRect);
    SetForeRgb(&fore);
  }
  return window;
}

/// A hidden window of this thread, through which another thread can have it show the cursor; null if none is made.
HWND MakeCursorMessenger() {
  const HWND native =
      CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (native && !TakeOverProcedure(native, nullptr)) {
    DestroyWindow(native);
    return nullptr;
  }
  return native;
}

Error TakeOver(FullScreenState& state, const Rect& area, bool keepMenuBar, bool mainDevice, uint32_t flags,
               ToolboxWindow* window, const RgbColor* color) {
  const OwnedRegion covered(AllocEmptyRegion());
  if (!covered) return Error::kOutOfMemory;
  SetRegionToRect(covered.Get(), &area);
  UnionRegions(GetDesktopRegion(), covered.Get(), GetDesktopRegion());

  if (mainDevice && !keepMenuBar) {
    state.savedMenuBarHeight = GetMenuBarHeight();
    SetMenuBarHeight(0);
    state.menuBarHidden = true;
  }
  if (flags & kFullScreenHideCursor) {
    HideHostCursor();
    state.cursorHidden = true;
    if (!window) state.cursorMessenger = MakeCursorMessenger();
  }
  if (TaskbarShownQuery()) {
    SetTaskbarShown(false);
    state.taskbarWasShown = true;
  }
  if (window) state.window = TRY(CoverScreen(BoundsOf(state.device), color, state.device));
  return Error::kNone;
}

}  // namespace

// A screen is never switched to another mode: the display-mode service reaches its modes through platform hooks that
// report none.
Error FullScreenBegin(FullScreenState** out, DeviceHandle device, int16_t* width, int16_t* height,
                      ToolboxWindow* window, const RgbColor* color, uint32_t flags) {
  if (!out) return Error::kBadParameter;
  *out = nullptr;
  Deliver(window, nullptr);
  OwnedObject<FullScreenState> owned(NewObject<FullScreenState>());
  if (!owned) return Error::kOutOfMemory;
  FullScreenState* const state = owned.Get();

  const DeviceHandle mainDevice = GetMainDisplayDevice();
  state->device = device ? device : mainDevice;
  state->thread = GetCurrentThreadId();
  state->savedPort = GetCurrentPort(nullptr);
  state->savedDesktop.Reset(AllocEmptyRegion());
  if (!state->savedDesktop) return Error::kOutOfMemory;
  CopyRegionData(GetDesktopRegion(), state->savedDesktop.Get());

  const bool sizeOnly = flags & kFullScreenSizeOnly;
  const Size size = ScreenSize(*state, {width ? *width : int16_t{0}, height ? *height : int16_t{0}}, sizeOnly);
  Deliver(width, size.width);
  Deliver(height, size.height);

  const bool keepMenuBar = flags & kFullScreenKeepMenuBar;
  const bool onMainDevice = state->device == mainDevice;
  const Error error = sizeOnly ? Error::kNone
                               : TakeOver(*state, CoveredArea(*state, keepMenuBar, onMainDevice), keepMenuBar,
                                          onMainDevice, flags, window, color);
  if (Failed(error) || sizeOnly) {
    FullScreenEnd(owned.Take(), 0);
    return error;
  }
  Deliver(window, state->window);
  *out = owned.Take();
  return Error::kNone;
}

Error FullScreenEnd(FullScreenState* state, uint32_t) {
  if (!state) return Error::kBadParameter;
  if (state->scaleChanged) SetDeviceScale(state->device, state->savedScale);
  if (state->menuBarHidden) SetMenuBarHeight(state->savedMenuBarHeight);
  CopyRegionData(state->savedDesktop.Get(), GetDesktopRegion());
  // Ended on another thread than the one that began it, that thread shows the cursor as it destroys its window.
  const bool elsewhere = state->thread != GetCurrentThreadId();
  if (state->cursorHidden && !elsewhere) ShowHostCursor();
  if (state->window) {
    const auto native = static_cast<HWND>(NativeHandleFromWindow(state->window));
    CloseToolboxWindow(state->window);
    EndOnOwnThread(native, state->thread, state->cursorHidden);
    if (state->savedPort != AsPort(state->window)) SetCurrentPort(state->savedPort);
  }
  if (state->cursorMessenger && !EndOnOwnThread(state->cursorMessenger, state->thread, state->cursorHidden)) {
    DestroyWindow(state->cursorMessenger);
  }
  RebuildMenuBar();
  if (state->taskbarWasShown) SetTaskbarShown(true);
  DisposeObject(state);
  return Error::kNone;
}

}  // namespace media
}  // namespace hvml
