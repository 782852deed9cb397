// The Win32 side of a dialog: its font and colours, and the notifications of its native controls.
#include <memory>

#include "core/windows/metrics.h"
#include "core/windows/native_objects.h"
#include "core/windows/window_list.h"
#include "core/windows/window_procedure.h"
#include "hvml/color.h"
#include "hvml/controls.h"

namespace hvml::windows {
namespace {

constexpr const char* kDialogProperty = "HVDialog";
constexpr int kFontPoints = 8;
constexpr int kPointsPerInch = 72;

/// A dialog whose port has this font and size gives its controls the dialog font.
constexpr int16_t kSmallDialogFont = 1;
constexpr int16_t kSmallDialogTextSize = 9;

/// A host may store a timer and the library of three-dimensional controls here, which then end with the window.
struct DialogResources {
  UINT_PTR timer;
  HFONT font;
  HMODULE controlLook;
};

/// Reads as a handle to the resources, but is none of the memory manager's: a window may outlive the heap.
struct DialogProperty {
  // Points into the same object, so a reader can follow the property twice, as with a handle. A
  // copy would still point to the original, so the object must stay where it was allocated.
  DialogResources* master = &resources;
  DialogResources resources = {};
};

// Answers a copy, with every field null when the window has no property, so callers need only test
// the field they want.
DialogResources ResourcesOf(HWND native) {
  const auto* property = static_cast<const DialogProperty*>(GetPropA(native, kDialogProperty));
  return property ? property->resources : DialogResources{};
}

void AttachResources(HWND native) {
  // A negative height asks for the size of the characters without the internal leading. At 96 dots
  // per inch, 8 points give 8 * 96 / 72, rounded to 11 pixels.
  const int height = MulDiv(kFontPoints, GetDeviceCaps(WindowContext(native).Get(), LOGPIXELSY), kPointsPerInch);
  // The window's property owns this until `DetachResources` takes it back.
  auto* property = new DialogProperty;
  property->resources.font = CreateFontA(-height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SetPropA(native, kDialogProperty, property);
}

void DetachResources(HWND native) {
  // Removing the property also hands over its value, so a second call finds nothing and frees
  // nothing twice.
  const std::unique_ptr<DialogProperty> property(static_cast<DialogProperty*>(RemovePropA(native, kDialogProperty)));
  if (!property) return;
  const auto [timer, font, controlLook] = property->resources;
  if (timer) KillTimer(native, timer);
  if (font) DeleteObject(font);
  if (controlLook) FreeLibrary(controlLook);
}

// Has the form of an enumeration callback, yet also serves a single child from `WM_PARENTNOTIFY`.
// It answers true even when it sets no font, since false would end the enumeration.
BOOL CALLBACK GiveDialogFont(HWND child, LPARAM dialog) {
  const auto native = reinterpret_cast<HWND>(dialog);
  const ToolboxWindow window = WindowFromNativeHandle(native);
  if (window && window->port.textFont == kSmallDialogFont && window->port.textSize == kSmallDialogTextSize) {
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(ResourcesOf(native).font), false);
  }
  return true;
}

void PrepareToShow(HWND native) {
  const ToolboxWindow window = WindowFromNativeHandle(native);
  if (!window) return;
  // Controls created before the record was bound, or before its port had the dialog font, were
  // passed over at the time, so all are visited again.
  EnumChildWindows(native, GiveDialogFont, reinterpret_cast<LPARAM>(native));

  const RgbColor background = WindowClassBackgroundColor(native);
  DrawingPort* const previous = GetCurrentPort(nullptr);
  // The background colour is set on the current port, so the dialog's port takes that place for a
  // moment.
  SetCurrentPort(AsPort(window));
  SetBackRgb(&background);
  SetCurrentPort(previous);
}

LRESULT EraseBackground(HWND native, HDC context) {
  RECT client = {};
  GetClientRect(native, &client);
  FillRect(context, &client, GetSysColorBrush(COLOR_MENU));
  // A result other than zero tells Windows that the background needs no more erasing.
  return true;
}

void ReportUpdate(HWND native) {
  // The dialog hears of the update directly below, so queued update events are flushed first.
  FlushInputEvents(kUpdateMask, 0);
  const ToolboxWindow window = WindowFromNativeHandle(native);
  if (window) ReportDialogHit(window, nullptr, kUpdateEvent);
}

void ReportNotification(WORD code, HWND child) {
  // Combo boxes use the same number for a changed selection, so this covers them too.
  constexpr WORD kChoiceChanged = LBN_SELCHANGE;
  // Menus and accelerators send `WM_COMMAND` without a control. A menu's code is 0, like
  // `BN_CLICKED`, so only the missing child tells them apart.
  if (!child || (code != BN_CLICKED && code != kChoiceChanged && code != EN_CHANGE)) return;
  const ControlHandle control = FindControlForHostWindow(child);
  if (control) ReportDialogHit((*control)->owner, control, code == EN_CHANGE ? kKeyDownEvent : kMouseDownEvent);
}

std::optional<LRESULT> ColorControl(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  using ColorRoutine = HBRUSH WINAPI(UINT message, WPARAM wParam, LPARAM lParam);
  const HMODULE library = ResourcesOf(native).controlLook;
  auto* color = library ? reinterpret_cast<void*>(GetProcAddress(library, "Ctl3dCtlColorEx")) : nullptr;
  // Without the library, its routine or a brush, the message is left unanswered and the ordinary
  // colours apply.
  const HBRUSH brush = color ? reinterpret_cast<ColorRoutine*>(color)(message, wParam, lParam) : nullptr;
  return brush ? std::optional(reinterpret_cast<LRESULT>(brush)) : std::nullopt;
}

}  // namespace

bool ReportDialogHit(ToolboxWindow dialog, ControlHandle control, EventKind kind) {
  DialogHitRoutine* notify = nullptr;
  FetchDialogHitRoutine(&notify);
  if (notify) notify(dialog, control, kind, 0, 0);
  // Tells whether a routine was there to be called, not what it made of the hit.
  return notify;
}

// A value is the final result of the message. No value means that it still needs its usual
// handling, even if something was done here, as for `WM_PAINT`.
std::optional<LRESULT> HandleDialogMessage(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  // The colour messages of the control types have consecutive numbers.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    return ColorControl(native, message, wParam, lParam);

  switch (message) {
    case WM_CREATE: AttachResources(native); return 0;
    case WM_DESTROY: DetachResources(native); break;
    case WM_PAINT: ReportUpdate(native); break;
    case WM_ERASEBKGND: return EraseBackground(native, reinterpret_cast<HDC>(wParam));
    case WM_COMMAND: ReportNotification(HIWORD(wParam), reinterpret_cast<HWND>(lParam)); break;
    case WM_SHOWWINDOW:
      if (wParam) PrepareToShow(native);
      break;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_CREATE) GiveDialogFont(reinterpret_cast<HWND>(lParam), reinterpret_cast<LPARAM>(native));
      break;
    case WM_SETCURSOR:
      // An edit field sets its own.
      if (IsOfClass(reinterpret_cast<HWND>(wParam), "EDIT")) return 0;
      break;
  }
  return std::nullopt;
}

}  // namespace hvml::windows
