// The controls that Windows draws and operates by itself: buttons and scroll bars.
#include "toolbox/controls/native_control.h"

namespace hvml::controls {
namespace {

using namespace control_component;

struct PushButton : NativeControl {
  Error Create(ControlHandle handle) {
    TRY(MakeWindow(handle, {.child = {"BUTTON", WS_TABSTOP | BS_PUSHBUTTON}, .showsTitle = true, .minimumHeight = 25}));
    return HandOver();
  }

  Error MarkAsDefault() const {
    SetWindowLongA(window, GWL_STYLE, windows::StyleOf(window) | BS_DEFPUSHBUTTON);
    return Error::kNone;
  }
};

/// The mark follows only the control's value, never a click.
template <DWORD kStyle>
struct MarkedButton : NativeControl {
  Error Create(ControlHandle handle) {
    TRY(MakeWindow(handle, {.child = {"BUTTON", WS_TABSTOP | kStyle}, .showsTitle = true}));
    ShowValue(handle);
    return HandOver();
  }

  Error ShowValue(ControlHandle handle) const {
    SendMessageA(window, BM_SETCHECK, (*handle)->value, 0);
    return Error::kNone;
  }
};

struct ScrollBar : NativeControl {
  Error Create(ControlHandle handle) {
    const Rect& rect = (*handle)->rect;
    const DWORD style = rect.Width() < rect.Height() ? SBS_VERT | SBS_LEFTALIGN : SBS_HORZ | SBS_TOPALIGN;
    TRY(MakeWindow(handle, {.child = {"SCROLLBAR", style}, .showsTitle = true}));
    SetScrollRange(window, SB_CTL, Record().minimum, Record().maximum, false);
    SetScrollPos(window, SB_CTL, Record().value, false);
    return HandOver();
  }

  Error ShowValue(ControlHandle handle) const {
    SetScrollPos(window, SB_CTL, (*handle)->value, true);
    return Error::kNone;
  }

  Error ShowMinimum(ControlHandle handle) const {
    SetScrollRange(window, SB_CTL, (*handle)->minimum, NativeRange().second, true);
    return Error::kNone;
  }

  Error ShowMaximum(ControlHandle handle) const {
    SetScrollRange(window, SB_CTL, NativeRange().first, (*handle)->maximum, true);
    return Error::kNone;
  }

  Error ShowHighlight(ControlHandle handle) const {
    if ((*handle)->highlight == kControlActive) EnableScrollBar(window, SB_CTL, ESB_ENABLE_BOTH);
    if ((*handle)->highlight == kControlInactive) EnableScrollBar(window, SB_CTL, ESB_DISABLE_BOTH);
    return Error::kNone;
  }

  std::pair<int, int> NativeRange() const {
    std::pair<int, int> range;
    GetScrollRange(window, SB_CTL, &range.first, &range.second);
    return range;
  }
};

constexpr auto kPushButtonRows = ControlRows<PushButton>(Serves<MakeDefault, &PushButton::MarkAsDefault>);

template <DWORD kStyle>
constexpr auto kMarkedButtonRows =
    ControlRows<MarkedButton<kStyle>>(Serves<ValueChanged, &MarkedButton<kStyle>::ShowValue>);

constexpr auto kScrollBarRows = ControlRows<ScrollBar>(
    Serves<HighlightChanged, &ScrollBar::ShowHighlight>, Serves<ValueChanged, &ScrollBar::ShowValue>,
    Serves<MinimumChanged, &ScrollBar::ShowMinimum>, Serves<MaximumChanged, &ScrollBar::ShowMaximum>);

}  // namespace

extern "C" int32_t PushBtn_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kPushButtonRows>(block, storage);
}

extern "C" int32_t CheckBox_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kMarkedButtonRows<BS_CHECKBOX>>(block, storage);
}

extern "C" int32_t RadioBtn_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kMarkedButtonRows<BS_RADIOBUTTON>>(block, storage);
}

extern "C" int32_t ScrollBar_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kScrollBarRows>(block, storage);
}

}  // namespace hvml::controls
