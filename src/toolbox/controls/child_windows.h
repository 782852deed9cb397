// What controls and lists need of Win32: child windows, a look at their messages, and drawing in them.
#pragma once

#include <windows.h>

#include <optional>

#include "core/windows/metrics.h"
#include "core/windows/native_objects.h"

namespace hvml::controls {

using Answer = std::optional<LRESULT>;

struct Message {
  HWND window;
  UINT kind;
  WPARAM wParam;
  LPARAM lParam;

  template <typename Record>
  Record& As() const {
    return *reinterpret_cast<Record*>(lParam);
  }

  /// Of a mouse message, in the window's client coordinates.
  Point Where() const { return windows::PointFromPacked(lParam); }
  Point WhereOnScreen() const;

  bool ReportsNewChild() const { return kind == WM_PARENTNOTIFY && LOWORD(wParam) == WM_CREATE; }
  LRESULT SendTo(HWND other) const { return SendMessageA(other, kind, wParam, lParam); }
};

/// Shows a window's messages to a handler, under the API lock. Those that it does not answer go on to the window's own
/// procedure, as the handler leaves them: one that takes a `Message&` may change them first. A handler may destroy its
/// hook.
class MessageHook : Pinned {
 public:
  ~MessageHook() { Detach(); }

  /// `kHandler` is a member of `Owner`: `Answer(const Message&)` or `Answer(Message&)`.
  template <auto kHandler, typename Owner>
  void Attach(HWND window, Owner* owner) {
    Attach(window, owner, [](void* self, Message& message) { return (static_cast<Owner*>(self)->*kHandler)(message); });
  }
  void Detach();

  /// For shut-down: a window may outlive the heap in which its hook lies.
  static void DetachAll();

 private:
  using Handler = Answer(void* owner, Message& message);

  void Attach(HWND window, void* owner, Handler* handler);
  static LRESULT CALLBACK Procedure(HWND window, UINT kind, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  WNDPROC replaced_ = nullptr;
  void* owner_ = nullptr;
  Handler* handler_ = nullptr;
};

struct ChildStyle {
  const char* className;
  DWORD style = 0;
  DWORD extendedStyle = 0;
};

inline void DestroyChild(HWND window) { DestroyWindow(window); }
using OwnedChild = Owned<HWND, DestroyChild>;

/// Null on failure.
HWND CreateChild(const ChildStyle& style, std::string_view text, const Rect& rect, HWND parent,
                 DWORD id = GetTickCount());
/// A class whose windows do nothing until they are hooked.
void RegisterPlainClass(const char* name, HBRUSH background);

inline HBRUSH StockBrush(int which) { return static_cast<HBRUSH>(GetStockObject(which)); }
inline HBRUSH WindowColorBackground() { return reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1); }
inline HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)); }

RECT ClientRectOf(HWND window);
/// From one window's client coordinates into another's.
RECT RectInWindow(RECT rect, HWND from, HWND to);
PString TextOf(HWND window);
void SetTextOf(HWND window, std::string_view text);
void MoveChild(HWND window, Point topLeft);
void SizeChild(HWND window, int width, int height);
void RepaintNow(HWND window);

class [[nodiscard]] PaintScope : Pinned {
 public:
  explicit PaintScope(HWND window) : window_(window) { BeginPaint(window, &paint_); }
  ~PaintScope() { EndPaint(window_, &paint_); }

  HDC Context() const { return paint_.hdc; }

 private:
  HWND window_;
  PAINTSTRUCT paint_ = {};
};

/// Puts back a device context's objects, colours and modes at the end of the scope.
class [[nodiscard]] ContextScope : Pinned {
 public:
  explicit ContextScope(HDC context) : context_(context), saved_(SaveDC(context)) {}
  ~ContextScope() { RestoreDC(context_, saved_); }

 private:
  HDC context_;
  int saved_;
};

/// Without a background. A null font is the context's own.
void DrawTextIn(HDC context, std::string_view text, RECT rect, UINT format, HFONT font, COLORREF color);

}  // namespace hvml::controls
