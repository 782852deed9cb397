// Making and destroying the Win32 windows behind toolbox windows.
#include <string>

#include "core/text/strings.h"
#include "core/windows/binding.h"
#include "core/windows/calls.h"
#include "core/windows/frame.h"
#include "core/windows/menu_hooks.h"
#include "core/windows/metrics.h"
#include "core/windows/window_list.h"
#include "core/windows/window_procedure.h"
#include "hvml/resources.h"
#include "support/byte_reader.h"

namespace hvml::windows {
namespace {

// The common form into which both ways of making a window, from arguments and from a resource,
// bring their input for `MakeWindow`.
struct WindowRequest {
  Rect bounds;
  std::string title;
  bool visible;
  // From `kFrameChildWindow` up it asks for a child of the host's frame, which is heeded only in
  // frame mode and not for dialogs.
  int16_t definition;
  bool closeBox;
  int32_t reference;
  bool isDialog;
};

/// What Windows is asked for.
struct NativeLayout {
  std::string className;
  DWORD style;
  /// The room that the frame is given beyond the bounds.
  SIZE margin;
  // Added to the position of the bounds; zero except for a frame's child.
  POINT shift = {};
  // Belongs to the layout until a window is created with it.
  HMENU menu = nullptr;
};

// Windows sizes the outer frame, while the bounds give the content, so the margin makes up the
// difference. With a border of 1, a caption height of 19 and no menu, a document of 300 by 200
// becomes a window of 301 by 220.
NativeLayout LayoutOf(int definition, int menuHeight) {
  constexpr DWORD kCaptioned = WS_POPUP | WS_CAPTION;
  const int border = GetSystemMetrics(SM_CXBORDER);
  const int caption = GetSystemMetrics(SM_CYCAPTION) + border;
  const SIZE documentMargin = {border, caption + menuHeight};
  const SIZE dialogMargin = {2 * GetSystemMetrics(SM_CXDLGFRAME), 2 * GetSystemMetrics(SM_CYDLGFRAME)};

  switch (definition) {
    case kDocumentWindow: return {kWindowClass, kCaptioned | WS_THICKFRAME, documentMargin};
    case kDialogBoxWindow: return {kDialogClass, WS_POPUP | WS_DLGFRAME, dialogMargin};
    case kPlainBoxWindow:
    case kShadowBoxWindow: return {kDialogClass, WS_POPUP | WS_BORDER, {border, border}};
    case kMovableDialogWindow: return {kDialogClass, kCaptioned, {border, caption}};
    case kZoomDocumentWindow:
    case kZoomFixedDocumentWindow: return {kWindowClass, kCaptioned | WS_MINIMIZEBOX, documentMargin};
    default: return {kWindowClass, kCaptioned, documentMargin};
  }
}

/// A child's bounds say where its content lies from the frame's, so its own caption and menu bar go above them.
NativeLayout FrameChildLayout(int definition) {
  const HostFrameState& frame = FrameState();
  // Taking off the base number lets a child share the table of the ordinary definitions.
  NativeLayout layout = LayoutOf(definition - kFrameChildWindow, GetSystemMetrics(SM_CYMENU));
  const RECT frameContent = ClientRectOnScreen(frame.window);
  // If the frame's content starts at (100, 80) and the margin is (1, 39), the shift is (99, 41).
  // Bounds at (10, 10) then put the window at (109, 51) and its content at (110, 90), which is 10
  // and 10 into the frame.
  layout.shift = {frameContent.left - layout.margin.cx, frameContent.top - layout.margin.cy};
  layout.menu = gMenuHooks.duplicateMenuBar(frame.menu);
  if (layout.menu) layout.className = FrameClassName(frame.instance);
  return layout;
}

NativeLayout LayoutFor(const WindowRequest& request) {
  const bool isFrameChild = !request.isDialog && FrameState().frameMode && request.definition >= kFrameChildWindow;
  NativeLayout layout = isFrameChild ? FrameChildLayout(request.definition) : LayoutOf(request.definition, 0);
  if (request.closeBox) layout.style |= WS_SYSMENU;
  // Set last, so that a dialog has the dialog class whatever its definition chose.
  if (request.isDialog) layout.className = kDialogClass;
  return layout;
}

HWND CreateNativeWindow(const WindowRequest& request, const NativeLayout& layout) {
  RegisterToolboxClasses();
  const Rect& bounds = request.bounds;
  // A window class is looked up by name and instance. The frame's class goes with the host's
  // instance, and the layout uses it only when there is a menu.
  const HINSTANCE instance = layout.menu ? FrameState().instance : GetModuleHandleA(nullptr);
  return CreateWindowExA(0, layout.className.c_str(), request.title.c_str(), layout.style, bounds.left + layout.shift.x,
                         bounds.top + layout.shift.y, bounds.Width() + layout.margin.cx,
                         bounds.Height() + layout.margin.cy, nullptr, layout.menu, instance, nullptr);
}

ToolboxWindow MakeWindow(const WindowRequest& request, void* storage) {
  const NativeLayout layout = LayoutFor(request);
  const HWND native = CreateNativeWindow(request, layout);
  const ToolboxWindow window = AdoptNativeWindow(native, storage);
  if (!window) {
    if (native) DestroyWindow(native);
    // `DestroyWindow` takes the window's menu along, so the menu is destroyed by itself only when
    // no window was created to own it.
    if (!native && layout.menu) DestroyMenu(layout.menu);
    return nullptr;
  }
  BindingOf(window).menuCopy = layout.menu;
  window->kind = request.isDialog ? kDialogWindowKind : kProgramWindowKind;
  window->reference = request.reference;
  SetWindowLongA(native, GWL_USERDATA, request.reference);
  // Shown only once the record is bound and filled in, because showing sends messages whose
  // handlers look the record up.
  if (request.visible) ShowWindow(native, SW_SHOW);
  return window;
}

/// The resource manager has put the numbers into the host's byte order. Nothing if the fixed fields are cut short.
std::optional<WindowRequest> ReadWindowResource(ByteReader fields) {
  const auto word = [&] { return fields.Little<int16_t>(); };
  // Braces guarantee evaluation from left to right, so the four words are read in the order in
  // which they are stored.
  WindowRequest request = {.bounds = {word(), word(), word(), word()}};
  request.definition = word();
  request.visible = word() != 0;
  request.closeBox = word() != 0;
  request.reference = fields.Little<int32_t>();
  if (!fields.Ok()) return std::nullopt;

  const size_t titleLength = fields.U8();
  // A length byte that claims more than is left gives just what is there: 10 with 4 bytes
  // remaining yields 4.
  request.title = AsText(fields.Rest()).substr(0, titleLength);
  return request;
}

}  // namespace

ToolboxWindow NewToolboxWindow(void* storage, const Rect* bounds, const PString* title, bool visible,
                               int16_t definition, ToolboxWindow behind, bool closeBox, int32_t reference) {
  const std::string text(title ? core::TextOfStringOrLiteral(*title) : "");
  return NewToolboxWindowCString(storage, bounds, text.c_str(), visible, definition, behind, closeBox, reference);
}

ToolboxWindow NewToolboxWindowCString(void* storage, const Rect* bounds, const char* title, bool visible,
                                      int16_t definition, ToolboxWindow behind, bool closeBox, int32_t reference) {
  if (!bounds) return nullptr;
  // Going through a `PString` holds the title to what a record can store. The string copies the
  // view before the temporary ends.
  const std::string text(PString::From(title ? title : "").View());
  // `behind` is used only to recognise a dialog here; it does not place the window among the
  // others.
  return MakeWindow({*bounds, text, visible, definition, closeBox, reference, behind == BehindAsDialog()}, storage);
}

ToolboxWindow NewToolboxWindowFromResource(int16_t id, void* storage, ToolboxWindow behind) {
  std::optional<WindowRequest> request =
      ReadWindowResource(ByteView(BytesOf(ResourceByTypeAndIdInChain("WIND"_cc, id))));
  if (!request) return nullptr;
  request->isDialog = behind == BehindAsDialog();
  return MakeWindow(*request, storage);
}

void DestroyNativeWindow(ToolboxWindow window) {
  const HWND native = NativeHandleFromWindow(window);
  if (!native) return;
  gMenuHooks.destroyMenuBar(native);
  // The native handle was read beforehand because the binding goes here. The record goes before
  // the window does, so that messages sent during destruction no longer find it.
  ReleaseNativeWindowRecord(window);
  DestroyWindow(native);
}

}  // namespace hvml::windows
