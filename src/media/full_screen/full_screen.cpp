#include "media/full_screen/full_screen.h"

#include "core/handles.h"
#include "hvml/cursors.h"
#include "hvml/host_services.h"
#include "hvml/low_memory.h"
#include "hvml/math.h"
#include "hvml/menus.h"
#include "hvml/shapes.h"
#include "hvml/window_alignment.h"
#include "imaging/scopes.h"
#include "media/errors.h"
#include "support/fixed_point.h"

namespace hvml {

/// Everything here is undone by FullScreenEnd, in the reverse order.
struct FullScreenState {
  ToolboxWindow window = nullptr;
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

Result<ToolboxWindow> CoverScreen(const Rect& area, const RgbColor* color) {
  static constexpr PString kNoTitle = {};
  const int16_t saved = GetLowMemWord_09FA();
  SetLowMemWord_09FA(0);
  const ToolboxWindow window =
      NewToolboxWindow(nullptr, &area, &kNoTitle, true, kPlainBoxWindow, InFrontOfAll(), false, 0);
  SetLowMemWord_09FA(saved);
  if (!window) return Error::kOutOfMemory;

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
  }
  if (TaskbarShownQuery()) {
    SetTaskbarShown(false);
    state.taskbarWasShown = true;
  }
  if (window) state.window = TRY(CoverScreen(BoundsOf(state.device), color));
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
  if (state->cursorHidden) ShowHostCursor();
  if (state->window) {
    CloseToolboxWindow(state->window);
    if (state->savedPort != AsPort(state->window)) SetCurrentPort(state->savedPort);
  }
  RebuildMenuBar();
  if (state->taskbarWasShown) SetTaskbarShown(true);
  DisposeObject(state);
  return Error::kNone;
}

}  // namespace media
}  // namespace hvml
