// Windows on the screen for tests: what they show, and clicks and keys for them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "harness/worlds.h"
#include "hvml/window_manager.h"

namespace hvml {

/// Dispatches the messages that wait for this thread.
inline void PumpMessages() {
  for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

/// Pumps until `condition` holds; false if it never does.
template <typename Condition>
bool PumpUntil(Condition condition) {
  return Eventually([&] {
    PumpMessages();
    return condition();
  });
}

/// For a look at what a test shows: with LOOK set, under `run32 watch`, prints the line that the screenshot waits for
/// and keeps pumping for a while, so that the windows stay as they are and draw.
inline void HoldForALook() {
  constexpr DWORD kLookMilliseconds = 4000;
  if (!std::getenv("LOOK")) return;
  std::puts("look");
  std::fflush(stdout);
  PumpUntil([start = GetTickCount()] { return GetTickCount() - start > kLookMilliseconds; });
}

/// Pumps until there is an event that `mask` selects, and takes it; a null event if none ever comes.
inline InputEvent AwaitEvent(uint16_t mask) {
  InputEvent event = {};
  PumpUntil([&] { return GetNextInputEvent(mask, &event); });
  return event;
}

/// Pumps, and drops every event that is queued.
inline void DrainEvents() {
  PumpMessages();
  for (InputEvent event; IsInputEventAvailable(kActivateMask, &event);) GetNextInputEvent(kActivateMask, &event);
  FlushInputEvents(kEveryEvent, 0);
}

/// Makes a window the one that input goes to.
inline void BringToFront(HWND native) {
  REQUIRE(PumpUntil([&] {
    SetForegroundWindow(native);
    return GetForegroundWindow() == native && GetActiveWindow() == native;
  }));
}

/// Opens the host's frame window, which shows the menu bar, and brings it to the front.
inline HWND OpenFrameWindow() {
  const FrameWindowDescription description = {
      .size = sizeof description, .instance = GetModuleHandleA(nullptr), .showCommand = SW_SHOW};
  REQUIRE(CreateFrameWindow(&description) == 1);
  char className[MAX_PATH];
  GetModuleFileNameA(nullptr, className, sizeof className);
  const HWND frame = FindWindowA(className, nullptr);
  BringToFront(frame);
  return frame;
}

/// The screen's point for one in a window's client area.
inline Point OnScreen(HWND native, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(native, &point);
  return PointAt(point.x, point.y);
}

// Input as the user would make it. It arrives as messages are pumped.

/// Returns once the desktop has dealt with what came before: its window answers only then.
inline void AwaitDesktop() {
  SendMessageTimeoutA(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_BLOCK, kPatienceMilliseconds, nullptr);
}

inline void MoveMouse(Point global) { SetCursorPos(global.h, global.v); }
/// Moves the mouse and returns once it stays put. The desktop hears of a move from the display, late, and may first
/// hear where the pointer was before it; heard after the move, that would put the mouse back. So this lets the desktop
/// take in what it has heard, and moves again until the mouse was where it belongs both before and after that.
inline void PlaceMouse(Point global) {
  const auto isThere = [&] {
    POINT now;
    return GetCursorPos(&now) && PointAt(now.x, now.y) == global;
  };
  Eventually([&] {
    const bool wasThere = isThere();
    MoveMouse(global);
    AwaitDesktop();
    return wasThere && isThere();
  });
}
inline void PressMouse() { mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0); }
inline void ReleaseMouse() { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); }
inline void Click(Point global) {
  MoveMouse(global);
  PressMouse();
  ReleaseMouse();
}

/// The same, naming the point in the events themselves: a moved cursor may be slow to arrive.
inline void ClickExactly(Point global) {
  constexpr int kSpan = 0x10000;
  const int x = (global.h * kSpan + kSpan / 2) / GetSystemMetrics(SM_CXSCREEN);
  const int y = (global.v * kSpan + kSpan / 2) / GetSystemMetrics(SM_CYSCREEN);
  MoveMouse(global);
  for (const DWORD button : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP})
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | button, x, y, 0, 0);
}

inline void PressKey(BYTE key) { keybd_event(key, MapVirtualKeyA(key, MAPVK_VK_TO_VSC), 0, 0); }
inline void ReleaseKey(BYTE key) { keybd_event(key, MapVirtualKeyA(key, MAPVK_VK_TO_VSC), KEYEVENTF_KEYUP, 0); }
inline void TypeKey(BYTE key) {
  PressKey(key);
  ReleaseKey(key);
}

/// Holds a modifier key on the display itself for the length of a scope, as a user would. Under Wine a key pressed
/// through Windows' own calls is let go whenever the pointer moves, since the display reports it up. `keySymbol` names
/// the key to the display (0xFFE1 is the left shift key); the scope begins once Windows has heard of it.
class KeyHeldOnDisplay : Pinned {
 public:
  KeyHeldOnDisplay(unsigned keySymbol, int virtualKey) : keySymbol_(keySymbol), virtualKey_(virtualKey) {
    REQUIRE(Press(true));
  }
  ~KeyHeldOnDisplay() { REQUIRE(Press(false)); }

 private:
  bool Press(bool down) const {
    char command[512];
    std::snprintf(command, sizeof command,
                  "/usr/bin/python3 -c \"import ctypes as c; x = c.CDLL('libX11.so.6'); t = c.CDLL('libXtst.so.6'); "
                  "x.XOpenDisplay.restype = c.c_void_p; d = c.c_void_p(x.XOpenDisplay(None)); "
                  "k = x.XKeysymToKeycode(d, c.c_ulong(%u)); t.XTestFakeKeyEvent(d, k, %d, c.c_ulong(0)); "
                  "x.XCloseDisplay(d)\"",
                  keySymbol_, down ? 1 : 0);
    STARTUPINFOA startup = {.cb = sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, false, 0, nullptr, nullptr, &startup, &process))
      return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // No message is read meanwhile: a loop that follows the mouse reads none either.
    return Eventually([&] { return (GetAsyncKeyState(virtualKey_) < 0) == down; });
  }

  unsigned keySymbol_;
  int virtualKey_;
};

/// A copy of what a window's client area shows now; for null, of the whole screen.
class Snapshot {
 public:
  explicit Snapshot(HWND native) : Snapshot(native, native, {}) {}

  /// The same, read from the screen. Wine keeps a copy of each window, which does not show what DirectDraw has drawn,
  /// and which reaches the screen only when the thread finds no message to read.
  static Snapshot FromScreen(HWND native) {
    MSG none;
    PeekMessageA(&none, nullptr, WM_APP, WM_APP, PM_NOREMOVE);
    return {native, nullptr, OnScreen(native, 0, 0)};
  }

  /// 0xRRGGBB.
  uint32_t Rgb(int x, int y) const { return pixels_.at(y * width_ + x) & kRgbBits; }

  /// How many pixels of a rectangle have this colour.
  int Count(const Rect& rect, uint32_t rgb) const {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) count += Rgb(x, y) == rgb;
    }
    return count;
  }

  bool IsAll(const Rect& rect, uint32_t rgb) const { return Count(rect, rgb) == rect.Width() * rect.Height(); }

 private:
  Snapshot(HWND sizedLike, HWND source, Point corner) {
    RECT client = {};
    GetClientRect(sizedLike ? sizedLike : GetDesktopWindow(), &client);
    width_ = client.right;
    pixels_.resize(client.right * client.bottom);

    const BITMAPINFO format = {{sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32}};
    void* bits = nullptr;
    const HDC shown = GetDC(source);
    const HDC copy = CreateCompatibleDC(shown);
    const HBITMAP dib = CreateDIBSection(copy, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    REQUIRE(dib);
    SelectObject(copy, dib);
    BitBlt(copy, 0, 0, client.right, client.bottom, shown, corner.h, corner.v, SRCCOPY);
    GdiFlush();
    std::copy_n(static_cast<const uint32_t*>(bits), pixels_.size(), pixels_.begin());
    DeleteDC(copy);
    DeleteObject(dib);
    ReleaseDC(source, shown);
  }

  int width_;
  std::vector<uint32_t> pixels_;
};

/// A white, borderless window of a host's own making, in front and bound for the length of a scope. It passes its
/// messages to the library, and its port is current.
class HostWindow : Pinned {
 public:
  explicit HostWindow(const Rect& global = {100, 120, 300, 440}) {
    native = Open(global);
    REQUIRE(native);
    UpdateWindow(native);
    BringToFront(native);
    window = AdoptNativeWindow(native, nullptr);
    REQUIRE(window);
    MakeCurrent();
  }
  HostWindow(int width, int height) : HostWindow(Offset(RectOfSize(width, height), 120, 100)) {}

  ~HostWindow() {
    ReleaseNativeWindowRecord(window);
    DestroyWindow(native);
  }

  ColorDrawingPort* Port() const { return &window->port; }
  const BitMapRecord* Bits() const { return PortBits(Port()); }
  const Rect& Bounds() const { return window->port.portRect; }
  void MakeCurrent() const { SetCurrentWorld(Port(), nullptr); }

  /// For a test that goes on to use Snapshot::FromScreen. Wine hears from the display that the window has been
  /// exposed, and then puts its copy of the window on the screen again at the next look, over whatever has been drawn
  /// there directly since; so that news must be handled here. The window can show on the screen before the news
  /// arrives, since the display sends what it shows and what befalls the window through different connections. Hence
  /// the question where the pointer is: Wine asks it on the window's own connection, whose answer comes after all the
  /// news sent before it. The pump takes that news in, and the last look puts Wine's copy on the screen. (Wine answers
  /// from its own record for a while after the pointer has moved, so keep the mouse still just before this.)
  void WaitUntilOnScreen() const {
    REQUIRE(PumpUntil([&] { return Snapshot::FromScreen(native).IsAll(Bounds(), kRgbBits); }));
    POINT pointer;
    GetCursorPos(&pointer);
    PumpMessages();
    REQUIRE(Snapshot::FromScreen(native).IsAll(Bounds(), kRgbBits));
  }

  /// These two take client coordinates. Use a Snapshot to look at many pixels.
  uint32_t Rgb(int x, int y) const { return Snapshot(native).Rgb(x, y); }
  void Click(int x, int y) const { hvml::Click(OnScreen(native, x, y)); }

  HWND native = nullptr;
  ToolboxWindow window = nullptr;

 private:
  /// Now and then, on a loaded machine, the first window of a program that has just started has been refused. Then the
  /// error is told, and the window is asked for once more when the desktop has answered.
  static HWND Open(const Rect& global) {
    const WNDCLASSA description = {.lpfnWndProc = Procedure,
                                   .hInstance = GetModuleHandleA(nullptr),
                                   .hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                   .lpszClassName = "HostWindow"};
    // It fails, harmlessly, for every window after the first.
    RegisterClassA(&description);
    const auto create = [&] {
      return CreateWindowExA(0, description.lpszClassName, "Host", WS_POPUP | WS_VISIBLE, global.left, global.top,
                             global.Width(), global.Height(), nullptr, nullptr, description.hInstance, nullptr);
    };
    if (const HWND made = create()) return made;

    const DWORD error = GetLastError();
    WNDCLASSA registered;
    const bool known = GetClassInfoA(description.hInstance, description.lpszClassName, &registered);
    std::fprintf(stderr, "HostWindow: no window (error %lu, class %s, desktop %p); asking again\n", error,
                 known ? "registered" : "missing", static_cast<void*>(GetDesktopWindow()));
    PumpMessages();
    AwaitDesktop();
    return create();
  }

  static LRESULT CALLBACK Procedure(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
    const DWORD where = GetMessagePos();
    MSG whole = {native, message, wParam, lParam, 0, {LOWORD(where), HIWORD(where)}};
    InputEvent event;
    return NativeMessageToEvent(&whole, &event) ? 0 : DefWindowProcA(native, message, wParam, lParam);
  }
};

/// Plays the user of one of Windows' own dialogs, from a timer on the thread that runs it. At each tick the step at
/// hand runs, and once it answers true the next one does. So that a fault fails the test instead of hanging it, what
/// dialog shows once the plan is done, or after a while, is cancelled. Make it after the library has started.
class DialogScript : Pinned {
 public:
  using Step = std::function<bool(HWND dialog)>;

  /// `interrupt`, if any, runs first at each tick, and takes the tick when it answers true.
  explicit DialogScript(bool (*interrupt)() = nullptr) : interrupt_(interrupt) {}
  ~DialogScript() { Stop(); }

  void Will(std::vector<Step> steps) {
    Stop();
    plan = std::move(steps);
    step = 0;
    ticks_ = 0;
    running_ = this;
    timer_ = SetTimer(nullptr, 0, kTickMilliseconds, Act);
  }

  std::vector<Step> plan;
  size_t step = 0;

 private:
  static constexpr UINT kTickMilliseconds = 50;
  static constexpr int kMostTicks = 400;

  void Stop() {
    if (timer_) KillTimer(nullptr, timer_);
    timer_ = 0;
    if (running_ == this) running_ = nullptr;
  }

  static void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
    DialogScript* const script = running_;
    if (!script || (script->interrupt_ && script->interrupt_())) return;
    const HWND dialog = FindWindowA("#32770", nullptr);
    if (!IsWindowVisible(dialog)) return;
    if (++script->ticks_ > kMostTicks || script->step >= script->plan.size()) {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (script->plan[script->step](dialog)) ++script->step;
  }

  static inline DialogScript* running_ = nullptr;
  bool (*interrupt_)();
  int ticks_ = 0;
  UINT_PTR timer_ = 0;
};

}  // namespace hvml
