// From a Windows message to an event.
#include <array>
#include <utility>

#include "core/events/calls.h"
#include "core/windows/binding.h"
#include "core/windows/documents.h"
#include "core/windows/frame.h"
#include "core/windows/menu_hooks.h"
#include "core/windows/metrics.h"
#include "core/windows/mirror.h"
#include "core/windows/window_list.h"

namespace hvml::events {
namespace {

using windows::FrameState;
using windows::PointFromPacked;

/// How far inside a window's top left corner a click on its close box is said to be.
constexpr int kCloseBoxInset = 2;

/// What each key carried as it was pressed, until it is let go: 0 for a key not pressed.
std::array<uint32_t, 256> gPressedKeys = {};

/// Only whole seconds count.
uint32_t TicksOfMessage(DWORD milliseconds) { return milliseconds / 1000 * kTicksPerSecond; }

/// Translates one message for a toolbox window.
class Translation {
 public:
  Translation(MSG& message, ToolboxWindow window, InputEvent& event)
      : message_(message), window_(window), info_(windows::InfoOf(window)), event_(event) {}

  /// True if the message is consumed.
  bool Run() {
    switch (message_.message) {
      case WM_CREATE:
      case WM_DESTROY:
      case WM_SIZE:
      case WM_SHOWWINDOW:
      case WM_NCCALCSIZE:
      case WM_ENTERMENULOOP:
      case WM_EXITMENULOOP: break;

      case WM_ACTIVATE: ChangeActivation(LOWORD(message_.wParam)); break;
      case WM_SETFOCUS: ChangeActivation(WA_ACTIVE); break;
      case WM_KILLFOCUS: ChangeActivation(WA_INACTIVE); break;
      case WM_INITMENU: AboutWindow(kActivateEvent, kActiveModifier); break;
      case WM_ACTIVATEAPP: Give(kSystemEvent, kSuspendResumeMessage | (message_.wParam ? kResumeFlag : 0)); break;
      case WM_ENABLE: window_->hilited = message_.wParam != 0; break;

      case WM_PAINT: Paint(); break;
      case WM_ERASEBKGND: AboutWindow(kUpdateEvent); break;
      case WM_WINDOWPOSCHANGED: windows::RefreshWindowFromNative(window_); break;
      case WM_PALETTEISCHANGING:
      case WM_PALETTECHANGED: AboutWindow(kPaletteEvent); break;

      case WM_KEYDOWN: PressKey(); break;
      case WM_KEYUP: LetGoOfKey(); break;

      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: PressButton(); break;
      case WM_LBUTTONUP: ClickInContent(kMouseUpEvent, kButtonUpModifier); break;
      case WM_NCLBUTTONDOWN: return PressButtonOnFrame();
      case WM_NCLBUTTONDBLCLK: DoubleClickOnFrame(); break;
      case WM_COMMAND: ChooseMenuItem(); break;
      case WM_SYSCOMMAND: return RunSystemCommand();

      case WM_COPYDATA: windows::OpenCopiedDocument(message_.wParam, message_.lParam); break;
      case WM_DROPFILES: windows::OpenDroppedFiles(message_.wParam); [[fallthrough]];
      default: AboutWindow(kNullEvent);
    }
    return false;
  }

 private:
  void Give(EventKind kind, uint32_t message, uint16_t modifiers = 0) {
    event_.kind = kind;
    event_.message = message;
    event_.modifiers |= modifiers;
  }

  void AboutWindow(EventKind kind, uint16_t modifiers = 0) { Give(kind, ToWords(window_), modifiers); }

  /// The caller's message is told too.
  void MoveTo(POINT global) {
    message_.pt = global;
    event_.position = PointAt(global.x, global.y);
  }

  /// Windows erases the window only when the host's window procedure begins to paint, after the update event has
  /// been handled: whatever was drawn for it would be erased. So the erase comes first.
  void Paint() {
    RedrawWindow(message_.hwnd, nullptr, nullptr, RDW_ERASENOW | RDW_NOCHILDREN);
    windows::AddNativeUpdateRegion(window_);
    AboutWindow(kUpdateEvent);
  }

  void ChangeActivation(WORD state) {
    if (windows::BindingOf(window_).isDialog) return;
    const bool active = state != WA_INACTIVE;
    AboutWindow(kActivateEvent, active ? kActiveModifier : 0);
    window_->hilited = active;
    if (active) FrameState().focus = message_.hwnd;
    if (state == WA_CLICKACTIVE) {
      GetMousePosition(&event_.position);
      info_.acceptsContentClick = false;
    }
  }

  void PressKey() {
    const WORD repeats = LOWORD(message_.lParam);
    if (message_.wParam == VK_CONTROL || message_.wParam == VK_MENU || repeats == 0) return;
    const uint32_t scanCode = HIWORD(message_.lParam) & 0xFF;
    const uint32_t carried = KeyDownCharCode(message_.wParam, scanCode);
    if (message_.wParam < gPressedKeys.size()) gPressedKeys[message_.wParam] = carried;
    Give(repeats == 1 ? kKeyDownEvent : kAutoKeyEvent, carried);
  }

  /// A key let go carries what it carried as it was pressed, so that the two are seen to be one key, even once Shift
  /// has changed meanwhile. One that this window never heard pressed carries its virtual-key code.
  void LetGoOfKey() {
    const WPARAM key = message_.wParam;
    const uint32_t carried = key < gPressedKeys.size() ? std::exchange(gPressedKeys[key], 0) : 0;
    Give(kKeyUpEvent, carried ? carried : VirtualKeyToCharCode(key));
  }

  void PressButton() {
    windows::RefreshWindowFromNative(window_);
    if (std::exchange(info_.acceptsContentClick, true)) ClickInContent(kMouseDownEvent);
  }

  void ClickInContent(EventKind kind, uint16_t modifiers = 0) {
    const Point client = PointFromPacked(message_.lParam);
    POINT where = {client.h, client.v};
    ClientToScreen(message_.hwnd, &where);
    MoveTo(where);
    Give(kind, 0, modifiers);
  }

  void ClickOnFrame() { Give(kMouseDownEvent, 0); }

  void ClickOnCloseBox(Point global) {
    FrameState().closePoint = event_.position = global;
    ClickOnFrame();
  }

  bool PressButtonOnFrame() {
    if (!std::exchange(info_.acceptsFrameClick, true) || message_.wParam != HTMENU) return false;
    ClickOnFrame();
    // The next click on the bar is left to Windows: it is the one that the menu manager hands back. A click made up
    // for a chosen command or the close box is handed back by no one.
    info_.acceptsFrameClick = false;
    return true;
  }

  void DoubleClickOnFrame() {
    if (message_.wParam == HTSYSMENU) ClickOnCloseBox(PointFromPacked(message_.lParam));
  }

  /// Becomes a click in the middle of the menu bar, for which the choice is already made.
  void ChooseMenuItem() {
    const bool fromControl = message_.lParam != 0;
    if (fromControl) return;
    int16_t menu = 0;
    int16_t item = 0;
    windows::gMenuHooks.lookupCommand(LOWORD(message_.wParam), &menu, &item);
    FrameState().menuChoice = MAKELONG(item, menu);

    const RECT frame = windows::WindowRectOf(message_.hwnd);
    const int barMiddle = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) / 2;
    MoveTo({(frame.left + frame.right) / 2, frame.top + barMiddle});
    ClickOnFrame();
  }

  /// The program closes its windows itself. Only the frame window goes on to receive WM_CLOSE.
  bool RunSystemCommand() {
    constexpr WPARAM kCommandBits = 0xFFF0;
    if ((message_.wParam & kCommandBits) != SC_CLOSE) return false;
    const RECT frame = windows::WindowRectOf(message_.hwnd);
    ClickOnCloseBox(PointAt(frame.left + kCloseBoxInset, frame.top + kCloseBoxInset));
    return !windows::IsFrameWindow(message_.hwnd);
  }

  MSG& message_;
  const ToolboxWindow window_;
  windows::WindowInfo& info_;
  InputEvent& event_;
};

bool TranslateNativeMessage(MSG& message, InputEvent& event) {
  event = {.time = TicksOfMessage(message.time ? message.time : GetMessageTime()),
           .position = PointAt(message.pt.x, message.pt.y),
           .modifiers = TranslatedModifiers()};

  bool consumed = false;
  if (const ToolboxWindow window = windows::WindowFromNativeHandle(message.hwnd)) {
    windows::RaiseActiveHostWindowInList();
    consumed = Translation(message, window, event).Run();
  }
  FrameState().lastMessageWindow = message.hwnd;
  if (message.message == WM_PAINT) windows::OpenAwaitedDocuments();
  return consumed;
}

}  // namespace

int32_t NativeMessageToEvent(MSG* message, InputEvent* event) {
  if (!message || !event) return false;
  const bool consumed = TranslateNativeMessage(*message, *event);
  EnqueueInputEvent(*event);
  return consumed;
}

void FillEventFromCurrentMessage(InputEvent* event) {
  const DWORD position = GetMessagePos();
  *event = {.kind = kNullEvent,
            .time = TicksOfMessage(GetMessageTime()),
            .position = PointAt(static_cast<int16_t>(LOWORD(position)), static_cast<int16_t>(HIWORD(position))),
            .modifiers = TranslatedModifiers()};
}

int32_t NativeMessagePartsToEvent(HWND window, uint32_t message, Word wParam, int32_t lParam, InputEvent* event) {
  MSG whole = {window, message, wParam, lParam};
  return NativeMessageToEvent(&whole, event);
}

}  // namespace hvml::events
