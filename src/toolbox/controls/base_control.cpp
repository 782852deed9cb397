// The base control: owns the native window, and does what is the same for every kind of control.
#include "toolbox/controls/native_control.h"

namespace hvml::controls {
namespace {

using namespace control_component;

HFONT CreateMessageFont() {
  // Later systems have added a field, which the earlier ones refuse.
  NONCLIENTMETRICSA metrics = {.cbSize = offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA)};
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return nullptr;
  return CreateFontIndirectA(&metrics.lfMessageFont);
}

struct BaseControl : TargetedStorage {
  Error Retarget(ComponentInstance outermost) { return SetTarget(outermost == ComponentId::kNone ? self : outermost); }

  Error Adopt(HWND native) {
    static_cast<void>(window.Take());
    window.Reset(native);
    font.Reset(CreateMessageFont());
    if (font) SendMessageA(native, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), true);
    return Error::kNone;
  }

  Error Release(ControlHandle) {
    window.Reset();
    font.Reset();
    return Error::kNone;
  }

  Error ReportWindow(HWND* native) const {
    *native = window.Get();
    return Error::kNone;
  }

  Error ReportFocus(int16_t* hasFocus) const {
    *hasFocus = window && GetFocus() == window.Get();
    return Error::kNone;
  }

  Error StoreFilter(ControlFilter* routine) {
    filter = routine;
    return Error::kNone;
  }

  Error ReportFilter(ControlFilter** routine) const {
    *routine = filter;
    return Error::kNone;
  }

  /// Serves a notice by bringing the window into line with the record.
  template <void kFollow(HWND, const ControlDescription&)>
  Error Follow(ControlHandle control) const {
    if (window) kFollow(window.Get(), **control);
    return Error::kNone;
  }

  windows::GdiObject<HFONT> font;
  OwnedChild window;
  ControlFilter* filter = nullptr;
};

Error ReportFlags(uint32_t* flags) {
  *flags = kControlHasNativeWindow;
  return Error::kNone;
}

void Title(HWND window, const ControlDescription& record) { SetTextOf(window, record.title.View()); }
void Hidden(HWND window, const ControlDescription&) { ShowWindow(window, SW_HIDE); }
void Shown(HWND window, const ControlDescription&) { ShowWindow(window, SW_SHOW); }
void Look(HWND window, const ControlDescription&) { RepaintNow(window); }
void Place(HWND window, const ControlDescription& record) { MoveChild(window, record.rect.TopLeft()); }
void Size(HWND window, const ControlDescription& record) {
  SizeChild(window, record.rect.Width(), record.rect.Height());
}

void Highlight(HWND window, const ControlDescription& record) {
  constexpr uint8_t kFirstInactiveHighlight = 254;
  if (record.highlight == kControlActive) EnableWindow(window, true);
  if (record.highlight >= kFirstInactiveHighlight) EnableWindow(window, false);
}

constexpr ComponentRow<BaseControl> kRows[] = {
    Serves<ComponentOpen, OpenStorage<BaseControl>>,
    Serves<ComponentClose, CloseStorage<BaseControl>>,
    Answers<ComponentVersion, kControlComponentVersion>,
    Serves<ComponentSetTarget, &BaseControl::Retarget>,
    Serves<GetNativeWindow, &BaseControl::ReportWindow>,
    Serves<SetNativeWindow, &BaseControl::Adopt>,
    Serves<GetFlags, ReportFlags>,
    Serves<TitleChanged, &BaseControl::Follow<Title>>,
    Serves<Dispose, &BaseControl::Release>,
    Serves<Hide, &BaseControl::Follow<Hidden>>,
    Serves<Show, &BaseControl::Follow<Shown>>,
    Serves<Draw, &BaseControl::Follow<Look>>,
    Serves<HighlightChanged, &BaseControl::Follow<Highlight>>,
    Serves<Moved, &BaseControl::Follow<Place>>,
    Serves<Resized, &BaseControl::Follow<Size>>,
    Serves<HasFocus, &BaseControl::ReportFocus>,
    Serves<SetFilter, &BaseControl::StoreFilter>,
    Serves<GetFilter, &BaseControl::ReportFilter>,
    Answers<TrackClick>,
};

}  // namespace

extern "C" int32_t CTRL_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::controls
