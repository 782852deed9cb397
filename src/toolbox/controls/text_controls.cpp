// Static text, and the edit field that is derived from it.
#include "toolbox/controls/native_control.h"

namespace hvml::controls {
namespace {

using namespace control_component;

UINT DeferredShowMessage() {
  static const UINT message = RegisterWindowMessageA("WM_SHOWWINDOW_DEFERRED");
  return message;
}

void FillWithParentColor(HWND window, HDC context) {
  const COLORREF color = windows::NativeRgb(windows::WindowClassBackgroundColor(GetParent(window)));
  const windows::GdiObject<HBRUSH> brush(CreateSolidBrush(color));
  const RECT client = ClientRectOf(window);
  FillRect(context, &client, brush.Get());
}

struct StaticText : NativeControl {
  Error Create(ControlHandle handle) {
    TRY(MakeWindow(handle, {.child = {"STATIC", SS_SIMPLE}, .showsTitle = true}));
    rightAligned = Record().maximum == 1;
    hook.Attach<&StaticText::OnMessage>(window, this);
    // The text is not to show before the dialog round it has been built.
    if (Record().visible) PostMessageA(window, DeferredShowMessage(), 0, 0);
    return SetNativeWindow(delegate, window);
  }

  Error StoreText(const PString* text) const {
    SetTextOf(BaseWindow(), text->View());
    return Error::kNone;
  }

  Error ReportText(PString* text) const {
    text->Assign(TextOf(BaseWindow()).View());
    return Error::kNone;
  }

  /// The window is the edit field's when this instance is one's base.
  HWND BaseWindow() const {
    HWND native = nullptr;
    GetNativeWindow(delegate, &native);
    return native;
  }

  Answer OnMessage(const Message& message) const {
    if (message.kind == DeferredShowMessage()) ShowIfStillWanted();
    switch (message.kind) {
      case WM_ERASEBKGND: FillWithParentColor(window, reinterpret_cast<HDC>(message.wParam)); return true;
      case WM_PAINT: Paint(); return 0;
      case WM_SETTEXT:
      case WM_ENABLE:
        // The class answers these by drawing the text at once, on one line.
        FillWithParentColor(window, windows::WindowContext(window).Get());
        InvalidateRect(window, nullptr, true);
        break;
    }
    return std::nullopt;
  }

  void ShowIfStillWanted() const {
    MSG waiting;
    if (!PeekMessageA(&waiting, window, WM_SHOWWINDOW, WM_SHOWWINDOW, PM_NOREMOVE) && Record().visible)
      ShowWindow(window, SW_SHOW);
  }

  void Paint() const {
    const PaintScope paint(window);
    DrawTextIn(paint.Context(), TextOf(window).View(), ClientRectOf(window),
               DT_WORDBREAK | (rightAligned ? DT_RIGHT : DT_LEFT), FontOf(window), GetTextColor(paint.Context()));
  }

  bool rightAligned = false;
};

struct EditText : NativeControl {
  static constexpr FourCc kBase = "stx "_cc;

  Error Create(ControlHandle handle) {
    constexpr ChildStyle kField = {"EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                   WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY};
    TRY(MakeWindow(handle, {.child = kField, .showsTitle = true, .minimumHeight = 20}));
    hook.Attach<&EditText::OnMessage>(window, this);
    return HandOver();
  }

  Error Select(int16_t start, int16_t end) const {
    SetFocus(window);
    SendMessageA(window, EM_SETSEL, start, end);
    return Error::kNone;
  }

  Answer OnMessage(const Message& message) const {
    if (message.kind == WM_CHAR && !MayAct(kKeyDownEvent, message.wParam, {})) return 0;
    if (message.kind == WM_LBUTTONDOWN && !MayActOnClick(message)) return 0;
    return std::nullopt;
  }
};

constexpr auto kStaticTextRows =
    ControlRows<StaticText>(Serves<ComponentSetTarget, &StaticText::SetTarget>, Serves<SetText, &StaticText::StoreText>,
                            Serves<GetText, &StaticText::ReportText>);
constexpr auto kEditTextRows = ControlRows<EditText>(Serves<SelectRange, &EditText::Select>);

}  // namespace

extern "C" int32_t StdText_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kStaticTextRows, SetNativeWindow, HasFocus, SetFilter, GetFilter>(block, storage);
}

extern "C" int32_t EditText_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchControl<kEditTextRows, HasFocus, SetFilter, GetFilter, SetText, GetText>(block, storage);
}

}  // namespace hvml::controls
