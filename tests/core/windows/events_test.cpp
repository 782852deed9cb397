/*
 * Checks the event queue and the translation of Windows messages into events, with messages made
 * up here and with keys and clicks sent to a real window. Posted events and Windows' own messages
 * come out of the same read calls, so tests drain what is left before they count on what comes
 * next. Keys, buttons and locks outlive a test, so they are let go or set back before it ends.
 * Points and rectangles are written vertical first, Windows' coordinates horizontal first.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <list>
#include <map>
#include <string>

#include "harness/host_window.h"

namespace hvml {
namespace {

InputEvent Translated(HWND native, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  InputEvent event;
  NativeMessagePartsToEvent(native, message, wParam, lParam, &event);
  return event;
}

std::vector<uint32_t> TakeMessages(uint16_t mask) {
  std::vector<uint32_t> messages;
  for (InputEvent event; GetNextInputEvent(mask, &event);) messages.push_back(event.message);
  return messages;
}

/// Has Windows tell this thread that some keys are down, until the end of the scope.
struct HeldKeys : Pinned {
  HeldKeys(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    // The high bit marks a key as down in the table that Windows keeps for this thread.
    for (const int key : keys) state[key] = 0x80;
    SetKeyboardState(state);
  }
  ~HeldKeys() {
    BYTE state[256] = {};
    SetKeyboardState(state);
  }
};

/// The names that the display gives to the modifier keys.
const std::map<int, unsigned> kKeySymbols = {
    {VK_SHIFT, 0xFFE1}, {VK_CONTROL, 0xFFE3}, {VK_RCONTROL, 0xFFE4}, {VK_CAPITAL, 0xFFE5}, {VK_MENU, 0xFFE9}};

TEST_CASE_FIXTURE(Started, "a full queue drops its oldest event, and only some kinds are queued") {
  std::vector<uint32_t> kept;
  for (uint32_t i = 1; i <= 23; ++i) {
    CHECK(PostInputEventNoResult(kMouseDownEvent, i) == 0);
    // Twenty events fit, so 23 posts push out 1, 2 and 3, and yet each post reports success.
    if (i > 3) kept.push_back(i);
  }
  for (const EventKind kind : {kNullEvent, kUpdateEvent, kDiskEvent, kPaletteEvent}) {
    CHECK(PostInputEventNoResult(kind, 99) == 1);
  }
  CHECK(TakeMessages(kEveryEvent) == kept);
  // The header tells the capacity and not the count, as the queue is empty by now.
  CHECK(GetEventQueueHeaderCopy()->userValue == 20);
}

TEST_CASE_FIXTURE(Started, "activations come first, then input, then updates from the front") {
  const HostWindow back({100, 100, 150, 150});
  const HostWindow front({200, 200, 250, 250});
  DrainEvents();
  for (const HostWindow* host : {&back, &front}) {
    // InvalidateWindowRect is given no window, so it works on the current one.
    host->MakeCurrent();
    InvalidateWindowRect(&host->Bounds());
  }
  EventQueueEntry* entry = nullptr;
  PostInputEvent(kKeyDownEvent, 'a', &entry);
  // The entry is the queue's own, so a change made after the post is what the reader gets.
  entry->event.message = 'b';
  PostInputEventNoResult(kActivateEvent, ToWords(front.window));

  InputEvent event;
  // The peek must leave the activation in place, or the next call would get the key.
  REQUIRE(PeekNextInputEvent(kEveryEvent, &event));
  REQUIRE(GetNextInputEvent(kEveryEvent, &event));
  CHECK(event.kind == kActivateEvent);
  CHECK(event.modifiers == kActiveModifier);
  CHECK(TakeMessages(kKeyDownMask) == std::vector<uint32_t>{'b'});

  for (const HostWindow* host : {&front, &back}) {
    REQUIRE(GetNextInputEvent(kEveryEvent, &event));
    CHECK(event.kind == kUpdateEvent);
    CHECK(WindowOf(event) == host->window);
    // Settles the window's update, so that the next read reaches the window behind and, in the
    // end, finds no update.
    RecomputeWindowRegions(host->window);
    RestoreSavedVisibleRegion(host->window);
  }
  CHECK_FALSE(GetNextInputEvent(kUpdateMask, &event));
  CHECK(event.kind == kNullEvent);
}

TEST_CASE_FIXTURE(Started, "the activation of a window that has gone reaches nobody") {
  {
    const HostWindow host;
    PostInputEventNoResult(kActivateEvent, ToWords(host.window));
  }
  InputEvent event;
  CHECK_FALSE(PeekNextInputEvent(kActivateMask, &event));
}

TEST_CASE_FIXTURE(Started, "a flush takes the chosen kinds, and Windows' messages only with an event of theirs") {
  const HostWindow host;
  DrainEvents();
  InputEvent event;
  PostMessageA(host.native, WM_RBUTTONDOWN, 0, 0);
  FlushInputEvents(kMouseDownMask, 0);
  // With no queued mouse event to take, the flush left Windows' message alone.
  CHECK(IsInputEventAvailable(kMouseDownMask, &event));

  for (const EventKind kind : {kMouseDownEvent, kKeyDownEvent, kKeyUpEvent, kSystemEvent}) {
    PostInputEventNoResult(kind, kind);
  }
  // The second mask names where to stop: the key-up stays, and so does what lies behind it. The
  // queued mouse-down is flushed, and the right click waiting in Windows goes with it.
  FlushInputEvents(kEveryEvent, kKeyUpMask);
  CHECK_FALSE(IsInputEventAvailable(kMouseDownMask, &event));
  CHECK(TakeMessages(kEveryEvent) == std::vector<uint32_t>{kKeyUpEvent, kSystemEvent});

  PostInputEventNoResult(kSystemEvent, 0);
  PostInputEventNoResult(kActivateEvent, ToWords(host.window));
  FlushInputEvents(kEveryEvent, 0);
  // A flush of every kind still spares the activation, though the system event before it goes.
  CHECK(TakeMessages(kEveryEvent) == std::vector<uint32_t>{ToWords(host.window)});
}

TEST_CASE_FIXTURE(Started, "a wait times out, or lets another thread post what it waits for") {
  InputEvent event;
  // A negative wait gives up like a zero one and does not mean forever.
  for (const int32_t ticks : {0, -1, 2}) {
    CHECK_FALSE(WaitForInputEvent(kKeyDownMask, &event, ticks, 0));
    CHECK(event.kind == kNullEvent);
    CHECK(event.time == 0);
  }

  // The message is dispatched inside the wait, so the other thread calls while that holds the lock.
  static std::atomic<bool> waiting;
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) WINAPI { waiting = true; });
  const TestThread poster([] {
    if (Eventually([] { return waiting.load(); })) PostInputEventNoResult(kKeyDownEvent, 'x');
  });
  // The thirty seconds are a limit, not a delay, as the posted key ends the wait.
  CHECK(WaitForInputEvent(kKeyDownMask, &event, 30 * kTicksPerSecond, 0));
  KillTimer(nullptr, timer);
}

TEST_CASE_FIXTURE(Started, "the modifier keys, as posted, as translated and in the key map") {
  const HostWindow host;
  const struct {
    std::initializer_list<int> keys;
    // The same keys set other bits when posted than when translated: Shift and Ctrl give 0x1200
    // here and 0x0300 there.
    uint16_t posted;
    uint16_t translated;
    uint32_t map;
  } cases[] = {
      {{VK_SHIFT, VK_CONTROL}, 0x1200, 0x0300, 0x8001},
      {{VK_MENU, VK_CAPITAL}, 0x0500, 0x1400, 0x0408},
      {{VK_MENU, VK_CONTROL, VK_RCONTROL}, 0x1900, 0x0800, 0x0004},
  };
  const auto readMap = [] {
    // Filled with ones, so that a word the call leaves unwritten shows.
    uint32_t map[4] = {1, 1, 1, 1};
    ReadKeyboardMap(map);
    return std::vector(map, map + 4);
  };
  for (const auto& expected : cases) {
    CAPTURE(expected.map);
    {
      const HeldKeys held(expected.keys);
      EventQueueEntry* entry = nullptr;
      PostInputEvent(kKeyDownEvent, 0, &entry);
      CHECK(entry->event.modifiers == expected.posted);
      CHECK(Translated(host.native, WM_KEYDOWN, 'A', 1).modifiers == expected.translated);
      // The map tells the keys that are down now, and not as of the last message read.
      CHECK(readMap() == std::vector<uint32_t>{0, 0, 0, 0});
    }
    std::list<KeyHeldOnDisplay> held;
    for (const int key : expected.keys) {
      // For the right Ctrl key Windows sets both codes, so HeldKeys needs both, but on the
      // keyboard it is a single key to press.
      if (key != VK_CONTROL || !std::count(expected.keys.begin(), expected.keys.end(), VK_RCONTROL)) {
        held.emplace_back(kKeySymbols.at(key), key);
      }
    }
    CHECK(readMap() == std::vector<uint32_t>{0, expected.map, 0, 0});
  }
  // Caps Lock was turned on; it goes off again.
  { const KeyHeldOnDisplay capsLock(kKeySymbols.at(VK_CAPITAL), VK_CAPITAL); }
  CHECK(readMap() == std::vector<uint32_t>{0, 0, 0, 0});
  DrainEvents();
}

TEST_CASE_FIXTURE(Started, "messages become events") {
  const HostWindow host;
  const uint32_t window = ToWords(host.window);
  const struct {
    UINT message;
    WPARAM wParam;
    // For a key-down this holds the repeat count, so 3 makes an auto-key event and 1 a first
    // press.
    LPARAM lParam;
    EventKind kind;
    // For a key the low byte is the character and the byte above it the key code: VK_LEFT gives
    // 0x1C and 0x25. Backspace has 0x33 there instead of its Windows code.
    uint32_t eventMessage;
    uint16_t modifiers = 0;
  } cases[] = {
      {WM_KEYDOWN, VK_LEFT, 3, kAutoKeyEvent, 0x251C},
      {WM_KEYDOWN, VK_BACK, 1, kKeyDownEvent, 0x3308},
      {WM_KEYDOWN, VK_CONTROL, 1, kNullEvent, 0},
      {WM_KEYUP, VK_DELETE, 1, kKeyUpEvent, 0x2E1B},
      {WM_ACTIVATEAPP, true, 0, kSystemEvent, 0x01000001},
      {WM_KILLFOCUS, 0, 0, kActivateEvent, window},
      {WM_SETFOCUS, 0, 0, kActivateEvent, window, kActiveModifier},
      {WM_ERASEBKGND, 0, 0, kUpdateEvent, window},
      {WM_PALETTECHANGED, 0, 0, kPaletteEvent, window},
      {WM_MOUSEMOVE, 0, 0, kNullEvent, window},
      {WM_SIZE, 0, 0, kNullEvent, 0},
      // The click that activates a window is not passed on; the next one is.
      {WM_ACTIVATE, WA_CLICKACTIVE, 0, kActivateEvent, window, kActiveModifier},
      {WM_LBUTTONDOWN, 0, 0, kNullEvent, 0},
      {WM_LBUTTONDOWN, 0, 0, kMouseDownEvent, 0},
      // Every other click on the menu bar is left to Windows.
      {WM_NCLBUTTONDOWN, HTMENU, 0, kMouseDownEvent, 0},
      {WM_NCLBUTTONDOWN, HTMENU, 0, kNullEvent, 0},
  };
  // The rows run in order against one window, since the clicks depend on what came before them.
  for (const auto& expected : cases) {
    CAPTURE(expected.message);
    const InputEvent event = Translated(host.native, expected.message, expected.wParam, expected.lParam);
    CHECK(event.kind == expected.kind);
    CHECK(event.message == expected.eventMessage);
    CHECK(event.modifiers == expected.modifiers);
  }

  DrainEvents();
  MSG stamped = {host.native, WM_KEYDOWN, 'Q', 1, 2500, {7, 9}};
  InputEvent event;
  NativeMessageToEvent(&stamped, &event);
  // The translation queues the event as well, so it can be read back here. A key event left in the
  // queue would have come first.
  REQUIRE(GetNextInputEvent(kKeyDownMask, &event));
  CHECK(event.time == 120);
  CHECK(event.position == Point{9, 7});
  CHECK(Translated(nullptr, WM_KEYDOWN, 'Q', 1).kind == kNullEvent);
}

TEST_CASE_FIXTURE(Started, "a typed key carries the character it types, unless Ctrl or Alt is held") {
  const HostWindow host;
  const auto typed = [&](std::initializer_list<BYTE> held, std::initializer_list<BYTE> keys) {
    DrainEvents();
    for (const BYTE key : held) PressKey(key);
    for (const BYTE key : keys) TypeKey(key);
    for (const BYTE key : held) ReleaseKey(key);
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
      const InputEvent event = AwaitEvent(kKeyDownMask);
      // The held key sends a key-down of its own, which is not one of the keys asked for. Taking
      // one off i is well defined even at 0: it wraps, and the loop's increment brings it back.
      if (held.size() != 0 && event.Character() == held.begin()[0]) {
        --i;
        continue;
      }
      text += static_cast<char>(event.message);
    }
    return text;
  };
  CHECK(typed({}, {'H', 'E', 'L', 'L', 'O'}) == "hello");
  CHECK(typed({VK_SHIFT}, {'H', '1', VK_OEM_PERIOD}) == "H!>");
  CHECK(typed({}, {'2', VK_OEM_PERIOD, VK_SPACE, VK_RETURN}) == "2. \r");
  CHECK(typed({}, {VK_BACK, VK_TAB, VK_LEFT, VK_DELETE}) == "\x08\x09\x1C\x1B");
  // With Ctrl down the character is the key's own code, so 'A' is a capital without Shift and the
  // period key gives 0xBE.
  CHECK(typed({VK_CONTROL}, {'A', VK_OEM_PERIOD}) == "A\xBE");

  DrainEvents();
  TypeKey(VK_BACK);
  CHECK(AwaitEvent(kKeyDownMask).message == 0x3308);
  TypeKey(VK_CAPITAL);
  TypeKey('Q');
  // Typed again so that Caps Lock does not stay on.
  TypeKey(VK_CAPITAL);
  InputEvent event = AwaitEvent(kKeyDownMask);
  CHECK(event.Character() == VK_CAPITAL);
  CHECK(AwaitEvent(kKeyDownMask).Character() == 'Q');

  // A key let go carries what it carried as it was pressed, whatever Shift and Ctrl did meanwhile.
  DrainEvents();
  TypeKey('K');
  PressKey(VK_SHIFT), PressKey('K'), ReleaseKey(VK_SHIFT), ReleaseKey('K');
  // Pressed before Shift, so both events of this key carry 'k', while those of the line above
  // carry 'K'.
  PressKey('K'), PressKey(VK_SHIFT), ReleaseKey('K'), ReleaseKey(VK_SHIFT);
  PressKey(VK_CONTROL), PressKey('K'), ReleaseKey(VK_CONTROL), ReleaseKey('K');
  std::string pressed, released;
  // Four strokes of K and three of the modifiers make 14 events, so 20 ends the loop if a release
  // gets lost.
  for (int events = 0; released.size() < 4 && events < 20; ++events) {
    event = AwaitEvent(kKeyDownMask | kKeyUpMask);
    const char key = static_cast<char>(event.Character());
    if (key != VK_SHIFT && key != VK_CONTROL) (event.kind == kKeyUpEvent ? released : pressed) += key;
  }
  CHECK(pressed == "kKkK");
  CHECK(released == "kKkK");
}

TEST_CASE_FIXTURE(Started, "the numeric pad types digits with Num Lock, and a key that types nothing has no key code") {
  const HostWindow host;
  // The messages of the key-downs, in hexadecimal.
  const auto pressed = [](std::initializer_list<BYTE> keys) {
    DrainEvents();
    for (const BYTE key : keys) TypeKey(key);
    std::string messages;
    for (size_t count = 0; count < keys.size();) {
      const InputEvent event = AwaitEvent(kKeyDownMask);
      REQUIRE(event.kind == kKeyDownEvent);
      // Shift may be held around the call, and its key-down is not one of the keys asked for.
      if (event.Character() == VK_SHIFT) continue;
      char hex[16];
      std::snprintf(hex, sizeof hex, "%s%X", count++ ? " " : "", static_cast<unsigned>(event.message));
      messages += hex;
    }
    return messages;
  };
  // The low bit tells whether the lock is on, so that it can be set back at the end.
  const bool hadNumLock = GetKeyState(VK_NUMLOCK) & 1;
  if (!hadNumLock) pressed({VK_NUMLOCK});
  // In 6131, 0x61 is the key code of the pad's 1 and 0x31 the digit that it types.
  CHECK(pressed({VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD0, VK_DECIMAL}) == "6131 6232 6333 6030 6E2E");
  pressed({VK_NUMLOCK});
  // Without Num Lock the pad types nothing, and so is no letter.
  CHECK(pressed({VK_NUMPAD1, VK_ADD}) == "61 6B2B");
  if (hadNumLock) pressed({VK_NUMLOCK});

  // Each function key differs from the letter whose code it has, and from every other character.
  CHECK(pressed({VK_F1, 'P', VK_F2, 'Q', VK_F12}) == "70 5070 71 5171 7B");
  PressKey(VK_SHIFT);
  // Shift and VK_OEM_4 type '{', 0x7B, which is also the code of F12. The key code in the upper
  // byte, here 0xDB, is what tells them apart.
  CHECK(pressed({VK_OEM_4, VK_F12, VK_HOME}) == "DB7B 7B 24");
  ReleaseKey(VK_SHIFT);
  CHECK(pressed({VK_ESCAPE, VK_DELETE, VK_RETURN, VK_BACK}) == "1B1B 2E1B D0D 3308");
  CHECK(pressed({VK_CAPITAL, VK_INSERT, VK_NEXT, VK_CAPITAL}) == "14 2D 22 14");
  DrainEvents();
}

TEST_CASE_FIXTURE(Started, "real clicks, keys and paints arrive") {
  const HostWindow host;
  DrainEvents();

  host.Click(30, 40);
  const InputEvent down = AwaitEvent(kMouseDownMask);
  CHECK(down.kind == kMouseDownEvent);
  // The client area starts 120 across and 100 down, so x 30 and y 40 become 140 down and 150
  // across.
  CHECK(down.position == Point{140, 150});
  CHECK(AwaitEvent(kMouseUpMask).modifiers == kButtonUpModifier);
  Point local;
  GetMousePosition(&local);
  CHECK(local == Point{40, 30});

  PressMouse();
  CHECK(PumpUntil(IsMouseButtonDown));
  ReleaseMouse();
  CHECK(PumpUntil([] { return !IsButtonDownNow(); }));

  TypeKey('K');
  CHECK(AwaitEvent(kKeyDownMask).Character() == 'k');
  CHECK(AwaitEvent(kKeyUpMask).Character() == 'k');

  // Emptied first, so that the bounds checked below come from this one rectangle.
  MakeRegionEmpty(host.window->updateRegion);
  const RECT damaged = {10, 20, 30, 50};
  InvalidateRect(host.native, &damaged, false);
  CHECK(WindowOf(AwaitEvent(kUpdateMask)) == host.window);
  CHECK((*host.window->updateRegion)->bounds == Rect{120, 130, 150, 150});

  MSG idle;
  // Other messages may come before the idle one, and they are dispatched until it turns up.
  CHECK(Eventually([&] {
    if (!PeekMessageA(&idle, nullptr, 0, 0, PM_REMOVE)) return false;
    DispatchMessageA(&idle);
    return idle.message == kIdleMessage && idle.hwnd == host.native;
  }));
}

TEST_CASE_FIXTURE(Started,
                  "a press that another thread makes reads down once it is read, though the keys were just read") {
  const HostWindow host;
  PlaceMouse(OnScreen(host.native, 30, 40));
  DrainEvents();

  uint32_t map[4];
  // Reads the keys just before the press, so a state kept from this read would hide the button
  // going down.
  ReadKeyboardMap(map);
  { const TestThread presses(PressMouse); }
  CHECK(AwaitEvent(kMouseDownMask).kind == kMouseDownEvent);
  CHECK(IsButtonDownNow());
  CHECK(IsMouseButtonDown());
  { const TestThread releases(ReleaseMouse); }
  CHECK(Eventually([] { return !IsButtonDownNow(); }));
  DrainEvents();
}

}  // namespace
}  // namespace hvml
