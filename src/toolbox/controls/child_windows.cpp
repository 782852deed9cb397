#include "toolbox/controls/child_windows.h"

#include <map>
#include <string>

#include "core/dispatch/api_lock.h"
#include "core/module.h"

namespace hvml::controls {
namespace {

std::map<HWND, MessageHook*> gHooks;

}  // namespace

Point Message::WhereOnScreen() const {
  POINT point = {Where().h, Where().v};
  ClientToScreen(window, &point);
  return PointAt(point.x, point.y);
}

void MessageHook::Attach(HWND window, void* owner, Handler* handler) {
  Detach();
  window_ = window;
  owner_ = owner;
  handler_ = handler;
  gHooks[window] = this;
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG>(owner));
  replaced_ = reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(Procedure)));
}

void MessageHook::Detach() {
  if (!window_) return;
  SetWindowLongA(window_, GWL_WNDPROC, reinterpret_cast<LONG>(replaced_));
  gHooks.erase(std::exchange(window_, nullptr));
}

void MessageHook::DetachAll() {
  while (!gHooks.empty()) gHooks.begin()->second->Detach();
}

LRESULT CALLBACK MessageHook::Procedure(HWND window, UINT kind, WPARAM wParam, LPARAM lParam) {
  WNDPROC next = DefWindowProcA;
  Message message = {window, kind, wParam, lParam};
  {
    const core::GlobalLockScope lock;
    if (const auto found = gHooks.find(window); found != gHooks.end()) {
      MessageHook& hook = *found->second;
      next = hook.replaced_;
      if (kind == WM_NCDESTROY) {
        hook.Detach();
      } else if (const Answer answer = hook.handler_(hook.owner_, message)) {
        return *answer;
      }
    }
  }
  return CallWindowProcA(next, window, message.kind, message.wParam, message.lParam);
}

HWND CreateChild(const ChildStyle& style, std::string_view text, const Rect& rect, HWND parent, DWORD id) {
  return CreateWindowExA(style.extendedStyle, style.className, std::string(text).c_str(), WS_CHILD | style.style,
                         rect.left, rect.top, rect.Width(), rect.Height(), parent, reinterpret_cast<HMENU>(id),
                         core::GetModuleInstance(), nullptr);
}

void RegisterPlainClass(const char* name, HBRUSH background) {
  const WNDCLASSA description = {.style = CS_HREDRAW | CS_VREDRAW,
                                 .lpfnWndProc = DefWindowProcA,
                                 .hInstance = core::GetModuleInstance(),
                                 .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                 .hbrBackground = background,
                                 .lpszClassName = name};
  RegisterClassA(&description);
}

RECT ClientRectOf(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  return client;
}

RECT RectInWindow(RECT rect, HWND from, HWND to) {
  MapWindowPoints(from, to, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

PString TextOf(HWND window) {
  char text[sizeof(PString)] = {};
  GetWindowTextA(window, text, sizeof text);
  return PString::From(text);
}

void SetTextOf(HWND window, std::string_view text) { SetWindowTextA(window, std::string(text).c_str()); }

void MoveChild(HWND window, Point topLeft) {
  SetWindowPos(window, nullptr, topLeft.h, topLeft.v, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void SizeChild(HWND window, int width, int height) {
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void RepaintNow(HWND window) {
  if (!window) return;  // Null would mean every window on the screen.
  InvalidateRect(window, nullptr, false);
  UpdateWindow(window);
}

void DrawTextIn(HDC context, std::string_view text, RECT rect, UINT format, HFONT font, COLORREF color) {
  const ContextScope restore(context);
  if (font) SelectObject(context, font);
  SetBkMode(context, TRANSPARENT);
  SetTextColor(context, color);
  DrawTextA(context, text.data(), text.size(), &rect, format);
}

}  // namespace hvml::controls
