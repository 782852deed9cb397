#include "core/dispatch/serve.h"
#include "core/low_memory/low_memory.h"
#include "core/windows/binding.h"
#include "core/windows/calls.h"
#include "core/windows/frame.h"
#include "core/windows/window_list.h"
#include "support/geometry.h"

namespace hvml {
namespace windows {
namespace {

void SetWindowReference(ToolboxWindow window, int32_t reference) {
  if (window) window->reference = reference;
}

int32_t GetWindowReference(ToolboxWindow window) { return window ? window->reference : 0; }
int16_t WindowKindOf(ToolboxWindow window) { return window ? window->kind : 0; }

Point PinPointInRect(const Rect* rect, Point point) {
  const auto pin = [](int value, int first, int end) { return std::max(std::min(value, end - 1), first); };
  return PointAt(pin(point.h, rect->left, rect->right), pin(point.v, rect->top, rect->bottom));
}

void GetDesktopPort(DrawingPort** port) { *port = gLowMemory.windowManagerPort; }
RegionHandle DesktopRegionEntry() { return gLowMemory.desktopRegion; }

}  // namespace
}  // namespace windows

namespace {

constexpr Row kRows[] = {
    Serve<AdoptNativeWindow, windows::AdoptNativeWindow>,
    Serve<ReleaseNativeWindowRecord, windows::ReleaseNativeWindowRecord>,
    Serve<WindowFromNativeHandle, windows::WindowFromNativeHandle>,
    Serve<NativeHandleFromWindow, windows::NativeHandleFromWindow>,

    Serve<NewToolboxWindow, windows::NewToolboxWindow>,
    Serve<NewToolboxWindowVariant, windows::NewToolboxWindow>,
    Serve<NewToolboxWindowCString, windows::NewToolboxWindowCString>,
    Serve<NewToolboxWindowFromResource, windows::NewToolboxWindowFromResource>,
    Serve<NewToolboxWindowFromResource_Sel21, windows::NewToolboxWindowFromResource>,
    Serve<CloseToolboxWindow, windows::DestroyNativeWindow>,
    Serve<DisposeToolboxWindow, windows::DestroyNativeWindow>,

    Serve<SetToolboxWindowTitle, windows::SetToolboxWindowTitle>,
    Serve<SetToolboxWindowTitle_Sel56, windows::SetToolboxWindowTitle>,
    Serve<CopyWindowTitle, windows::CopyWindowTitle>,
    Serve<SetWindowReference, windows::SetWindowReference>,
    Serve<GetWindowReference, windows::GetWindowReference>,
    Serve<WindowKindOf, windows::WindowKindOf>,

    Serve<ActivateToolboxWindow, windows::ActivateNativeWindow>,
    Serve<HideToolboxWindow, windows::HideToolboxWindow>,
    Serve<ShowToolboxWindow, windows::ShowToolboxWindow>,
    Serve<ShowHideToolboxWindow, windows::SetNativeWindowShown>,
    Serve<FrontToolboxWindow, windows::FrontToolboxWindow>,
    Serve<MoveToolboxWindow, windows::MoveToolboxWindow>,
    Serve<SizeToolboxWindow, windows::SizeToolboxWindow>,
    Serve<ZoomToolboxWindow, windows::ZoomToolboxWindow>,
    Serve<FindWindowPartAtPoint, windows::FindWindowPartAtPoint>,
    Serve<PinPointInRect, windows::PinPointInRect>,

    Serve<InvalidateWindowRect, windows::InvalidateWindowRect>,
    Serve<InvalidateWindowRegion, windows::InvalidateWindowRegion>,
    Serve<ValidateWindowRect, windows::ValidateWindowRect>,
    Serve<RecomputeWindowRegions, windows::RecomputeWindowRegions>,
    Serve<RestoreSavedVisibleRegion, windows::RestoreSavedVisibleRegion>,

    Serve<GetDesktopPort, windows::GetDesktopPort>,
    Serve<DesktopRegionEntry, windows::DesktopRegionEntry>,
    Answer<WindowSelector50True, true>,

    Serve<CreateFrameWindow, windows::CreateFrameWindow>,
    Serve<CreateFrameWindowFromArgs, windows::CreateFrameWindowFromArgs>,
    Serve<CloseFrameWindow, windows::CloseFrameWindow>,
    Serve<CloseFrameWindowTwin, windows::CloseFrameWindow>,
};

}  // namespace

extern constexpr SelectorGroup kWindowSelectors = kRows;

}  // namespace hvml
