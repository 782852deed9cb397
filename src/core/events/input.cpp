// The state of the mouse and of the keyboard.
#include "core/events/calls.h"
#include "core/windows/window_list.h"
#include "support/geometry.h"

namespace hvml::events {
namespace {

enum KeyMapBits : uint32_t {
  kShiftKeyBit = 0x0001,
  kAltGrKeyBit = 0x0004,
  kAltKeyBit = 0x0008,
  kCapsLockKeyBit = 0x0400,
  kCtrlKeyBit = 0x8000,
};
constexpr size_t kKeyMapWords = 4;
constexpr size_t kModifierWord = 1;
/// Of a key's byte in the Windows keyboard state.
constexpr BYTE kKeyDown = 0x80;
constexpr BYTE kKeyToggled = 0x01;
/// Where a key's message keeps which key it is, beside the character in its low byte.
constexpr int kKeyCodeShift = 8;

/// The keyboard as of the message that this thread read last, which is what goes with an event; or as it is now, for a
/// loop that follows the mouse and reads no messages meanwhile.
class Keyboard {
 public:
  enum Moment { kAsOfLastMessage, kNow };

  explicit Keyboard(Moment moment = kAsOfLastMessage) {
    if (moment == kAsOfLastMessage) {
      GetKeyboardState(state_);
      return;
    }
    for (const int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL}) {
      if (GetAsyncKeyState(key) < 0) state_[key] = kKeyDown;
    }
  }

  bool IsDown(int key) const { return state_[key] & kKeyDown; }
  bool IsToggled(int key) const { return state_[key] & kKeyToggled; }
  uint32_t BitFor(int key, uint32_t bit) const { return IsDown(key) ? bit : 0; }

  /// Alt and Ctrl together are how Windows reports the AltGr key.
  uint32_t AltAndCtrl(uint32_t alt, uint32_t ctrl, uint32_t altGr) const {
    return IsDown(VK_MENU) && IsDown(VK_CONTROL) ? altGr : BitFor(VK_MENU, alt) | BitFor(VK_CONTROL, ctrl);
  }

  uint32_t ShiftAndCapsLock(uint32_t shift, uint32_t capsLock) const {
    return BitFor(VK_SHIFT, shift) | BitFor(VK_CAPITAL, capsLock);
  }

 private:
  BYTE state_[256] = {};
};

DWORD WINAPI AskIfButtonIsDown(void*) { return GetAsyncKeyState(VK_LBUTTON) < 0; }

/// Whether the button is down, asked by a thread that has never asked before. Wine lets a thread's answer that a key is
/// up stand for a moment and gives it again, though another thread may have pressed the button through Windows' own
/// calls since; a new thread has no answer to give again.
bool IsButtonDownAskedAfresh() {
  const HANDLE thread = CreateThread(nullptr, 0, AskIfButtonIsDown, nullptr, 0, nullptr);
  if (!thread) return false;
  DWORD down = 0;
  WaitForSingleObject(thread, INFINITE);
  GetExitCodeThread(thread, &down);
  CloseHandle(thread);
  return down;
}

}  // namespace

uint16_t GetEventModifiers() {
  const Keyboard keys;
  return keys.BitFor(VK_MENU, kCommandModifier) | keys.BitFor(VK_RCONTROL, kOptionModifier) |
         keys.BitFor(VK_CONTROL, kControlModifier) | keys.ShiftAndCapsLock(kShiftModifier, kCapsLockModifier);
}

uint16_t TranslatedModifiers() {
  const Keyboard keys;
  return keys.AltAndCtrl(kControlModifier, kCommandModifier, kOptionModifier) |
         keys.ShiftAndCapsLock(kShiftModifier, kCapsLockModifier);
}

void ReadKeyboardMap(uint32_t* map) {
  const Keyboard keys(Keyboard::kNow);
  std::fill_n(map, kKeyMapWords, 0);
  map[kModifierWord] =
      keys.AltAndCtrl(kAltKeyBit, kCtrlKeyBit, kAltGrKeyBit) | keys.ShiftAndCapsLock(kShiftKeyBit, kCapsLockKeyBit);
}

uint32_t VirtualKeyToCharCode(uint32_t virtualKey) {
  // Delete carries Escape's character and the arrows those of keys that type none, so these keep their own code
  // beside it, as a typed character does.
  const auto besideItsCode = [&](uint32_t character) { return virtualKey << kKeyCodeShift | character; };
  switch (virtualKey) {
    case VK_BACK: return 0x3308;
    case VK_TAB: return 0x3009;
    case VK_DELETE: return besideItsCode(0x1B);
    case VK_LEFT: return besideItsCode(0x1C);
    case VK_RIGHT: return besideItsCode(0x1D);
    case VK_UP: return besideItsCode(0x1E);
    case VK_DOWN: return besideItsCode(0x1F);
    default: return virtualKey;
  }
}

uint32_t KeyDownCharCode(uint32_t virtualKey, uint32_t scanCode) {
  constexpr UINT kDeadKey = 0x80000000;
  const uint32_t coded = VirtualKeyToCharCode(virtualKey);
  const Keyboard keys;
  if (coded != virtualKey || keys.IsDown(VK_CONTROL) || keys.IsDown(VK_MENU)) return coded;
  // Windows would take a dead key in as the first half of the next character.
  if (MapVirtualKeyA(virtualKey, MAPVK_VK_TO_CHAR) & kDeadKey) return coded;

  BYTE typing[256] = {};
  for (const int shift : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}) typing[shift] = keys.IsDown(shift) ? kKeyDown : 0;
  // Without Num Lock the numeric pad moves the caret, and types nothing.
  for (const int lock : {VK_CAPITAL, VK_NUMLOCK}) typing[lock] = keys.IsToggled(lock) ? kKeyToggled : 0;
  WORD typed = 0;
  if (ToAscii(virtualKey, scanCode, typing, &typed, 0) != 1) return coded;
  // A key that types nothing carries its code where the character goes, so the key's own code stays beside the
  // character: F1 is not taken for "p", whose code it is.
  return virtualKey << kKeyCodeShift | (typed & 0xFF);
}

Point MouseOnScreen() {
  POINT cursor = {};
  GetCursorPos(&cursor);
  return PointAt(cursor.x, cursor.y);
}

void GetMousePosition(Point* position) {
  POINT cursor = {};
  GetCursorPos(&cursor);
  if (const HWND window = windows::CurrentPortNativeWindow()) ScreenToClient(window, &cursor);
  *position = PointAt(cursor.x, cursor.y);
}

bool IsButtonDownNow() {
  if (GetAsyncKeyState(VK_LBUTTON) < 0) return true;
  // The button went up after the last message read, or the answer is one given before the press, when the keys were
  // last read.
  return GetKeyState(VK_LBUTTON) < 0 && IsButtonDownAskedAfresh();
}

bool IsMouseButtonDown() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  return IsButtonDownNow();
}

}  // namespace hvml::events
