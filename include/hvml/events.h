// Events: the stream of clicks, keys, activations and updates that toolbox code runs on.
#pragma once

#include "hvml/tasks.h"

struct HWND__;  // NOLINT(bugprone-reserved-identifier): the system's own tag for a window.
struct tagMSG;

namespace hvml {

/// An HWND.
using NativeWindow = HWND__*;

enum EventKind : uint16_t {
  kNullEvent = 0,
  kMouseDownEvent = 1,
  kMouseUpEvent = 2,
  kKeyDownEvent = 3,
  kKeyUpEvent = 4,
  kAutoKeyEvent = 5,
  kUpdateEvent = 6,
  kDiskEvent = 7,
  kActivateEvent = 8,
  kSystemEvent = 15,
  kPaletteEvent = 99,  ///< Only from NativeMessageToEvent; never queued.
};

/// Bit k selects the events of kind k.
enum EventMask : uint16_t {
  kMouseDownMask = 1 << kMouseDownEvent,
  kMouseUpMask = 1 << kMouseUpEvent,
  kKeyDownMask = 1 << kKeyDownEvent,
  kKeyUpMask = 1 << kKeyUpEvent,
  kAutoKeyMask = 1 << kAutoKeyEvent,
  kUpdateMask = 1 << kUpdateEvent,
  kDiskMask = 1 << kDiskEvent,
  kActivateMask = 1 << kActivateEvent,
  kSystemEventMask = 1 << kSystemEvent,
  kEveryEvent = 0xFFFF,
};

/// Events translated from a Windows message give Ctrl as the command key and Alt as the control key. Events that are
/// posted or polled give them the other way round.
enum EventModifiers : uint16_t {
  kActiveModifier = 1 << 0,  ///< An activate event that activates.
  kButtonUpModifier = 1 << 7,
  kCommandModifier = 1 << 8,
  kShiftModifier = 1 << 9,
  kCapsLockModifier = 1 << 10,
  kOptionModifier = 1 << 11,  ///< Translated: Alt with Ctrl. Posted or polled: the right Ctrl key.
  kControlModifier = 1 << 12,
};

/// The message of a kSystemEvent: the program loses the foreground or, with kResumeFlag, gains it.
inline constexpr uint32_t kSuspendResumeMessage = 0x01000000;
inline constexpr uint32_t kResumeFlag = 1;

inline constexpr uint32_t kTicksPerSecond = 60;

#pragma pack(push, 2)

struct InputEvent {
  EventKind kind;
  /// To update or activate, the window. For a key, the character in the low byte and the key code beside it, in bits
  /// 8-15 (see KeyCode). Backspace carries 0x3308 and Tab 0x3009; Delete carries the character 0x1B, as Escape does,
  /// and the arrows 0x1C to 0x1F (left, right, up, down), each with its virtual-key code. Any other key pressed without
  /// Ctrl or Alt carries the character that it types under Shift, Caps Lock and Num Lock, with its virtual-key code.
  /// A key that types nothing, such as a function key, and every other key held with Ctrl or Alt, carries its
  /// virtual-key code in the low byte and key code 0: so a host tells a key that typed a character by a key code other
  /// than 0. As it is let go a key carries what it carried as it was pressed or, when the window did not hear it
  /// pressed, what it would carry with Ctrl held.
  uint32_t message;
  uint32_t time;   ///< In ticks.
  Point position;  ///< Of the mouse, in global coordinates.
  uint16_t modifiers;

  constexpr uint8_t Character() const { return static_cast<uint8_t>(message); }
  /// Of a key event: 0 when the key typed no character, whose place its virtual-key code takes; else the virtual-key
  /// code of the key that typed it, or 0x33 for backspace and 0x30 for tab.
  constexpr uint8_t KeyCode() const { return static_cast<uint8_t>(message >> 8); }
};
static_assert(sizeof(InputEvent) == 16);

struct EventQueueEntry {
  EventQueueEntry* link;
  int16_t queueType;
  InputEvent event;
};
static_assert(OnTarget(sizeof(EventQueueEntry) == 22));

#pragma pack(pop)

// The mouse, the keyboard and the clock.

/// In the client coordinates of the current port's window; in screen coordinates if the port is not a window's.
inline constexpr Call<14, 1, void(Point* position)> GetMousePosition;
/// Lets Windows bring its input state up to date first.
inline constexpr Call<14, 2, bool()> IsMouseButtonDown;
/// Whether the left button is down at this moment, without looking at the message queue.
inline constexpr Call<14, 3, bool()> IsButtonDownNow;
/// Always false.
inline constexpr Call<14, 4, bool()> IsButtonStillDown;
/// Reports only the modifier keys, in the second of the map's four words, as they are held now: also in a loop that
/// follows the mouse and reads no messages meanwhile.
inline constexpr Call<14, 22, void(uint32_t* map)> ReadKeyboardMap;

/// Sixtieths of a second. The count falls back to 0 after 42,949,672.
inline constexpr Call<14, 5, uint32_t()> CurrentTicks;
/// Ticks between blinks of a text caret.
inline constexpr Call<14, 7, uint32_t()> GetCaretBlinkInterval;
/// The most ticks between the clicks of a double click.
inline constexpr Call<14, 9, uint32_t()> GetDoubleClickInterval;
/// The same, among the system utilities.
inline constexpr Call<23, 19, uint32_t()> DoubleClickTicksEntry;

// The queues. Activate events wait in one and all others in another; each holds twenty and then drops its oldest.

/// Answers 0, or 1 for a kind that is never queued. `entry`, if given, receives the queued record.
inline constexpr Call<14, 11, int16_t(EventKind kind, uint32_t message, EventQueueEntry** entry)> PostInputEvent;
/// PostInputEvent without the entry.
inline constexpr Call<14, 15, int16_t(EventKind kind, uint32_t message)> PostInputEventNoResult;

/// Takes the first event that `mask` selects: an activation, else other input, else an update for the frontmost window
/// that needs one. With none, gives a null event and answers false. Then pumps one Windows message. A window's update
/// comes again until RecomputeWindowRegions and RestoreSavedVisibleRegion have brought its regions up to date.
inline constexpr Call<14, 12, bool(uint16_t mask, InputEvent* event)> GetNextInputEvent;
/// The same as GetNextInputEvent.
inline constexpr Call<14, 17, bool(uint16_t mask, InputEvent* event)> GetNextInputEvent_Sel17;
/// The same, leaving the event in its queue.
inline constexpr Call<14, 16, bool(uint16_t mask, InputEvent* event)> PeekNextInputEvent;
/// Repeats GetNextInputEvent for up to `ticks`, and at least once. Other threads may call in meanwhile.
inline constexpr Call<14, 13, bool(uint16_t mask, InputEvent* event, int32_t ticks, Word)> WaitForInputEvent;
/// Also true, without filling `event`, while a wanted click or key is still a Windows message. Pumps nothing.
inline constexpr Call<14, 14, bool(uint16_t mask, InputEvent* event)> IsInputEventAvailable;
/// Drops the queued input that `mask` selects and `stopMask` does not, with the Windows messages of the same kinds.
inline constexpr Call<14, 18, void(uint16_t mask, uint16_t stopMask)> FlushInputEvents;
/// Lets other threads into the library once.
inline constexpr Call<14, 20, void()> YieldFromEventManager;

/// The input queue's header as it was at start-up.
inline constexpr Call<14, 8, SynchronizedQueue*()> GetEventQueueHeaderCopy;

/// Does nothing and answers 0.
inline constexpr Call<14, 6, int32_t(Word, Word, Word)> EventNoOpZero_Sel06;
/// Does nothing.
inline constexpr Call<14, 10, void(int16_t)> SetEventManagerWord;
/// Does nothing.
inline constexpr Call<14, 19, void(Word, Word)> EventNoOp_Sel19;
/// Does nothing and answers false.
inline constexpr Call<14, 21, bool(Word)> EventNoOpFalse_Sel21;

// Windows messages. A host passes those of a window that it has bound through one of the first two.

/// Fills `event` from a MSG, and queues it. Answers 1 if the message is consumed and needs no default processing. A
/// WM_KEYDOWN whose repeat count is 0 makes no event; WM_COMMAND from a menu makes a mouse-down in the menu bar. For
/// WM_PAINT it has Windows erase the window first, if it is to be erased, so that what is drawn for the update event is
/// not erased when the host's default processing begins to paint.
inline constexpr Call<29, 17, int32_t(tagMSG* message, InputEvent* event)> NativeMessageToEvent;
/// The same for a message given in its parts.
inline constexpr Call<29, 34,
                      int32_t(NativeWindow window, uint32_t message, Word wParam, int32_t lParam, InputEvent* event)>
    NativeMessagePartsToEvent;
/// Dispatches one waiting message and answers non-zero; with none, sleeps for ten milliseconds.
inline constexpr Call<29, 19, int32_t()> PumpOneMessage;

}  // namespace hvml
