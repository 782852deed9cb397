// The globals that the subsystems share. The library reads and writes them directly, under the API lock; hosts reach
// some of them through hvml/low_memory.h.
#pragma once

#include "hvml/low_memory.h"

namespace hvml {

/// Every start-up fills the block with one bits, so a field that nothing has written is -1, not null or zero.
struct LowMemoryBlock {
  // The system
  ExtensionGlobals* extensionGlobals;
  int16_t systemVersion;
  uint32_t zone;
  uint32_t defaultZoneToken;
  uint32_t alternateZoneToken;
  uintptr_t blockAddressLimit;  ///< Never written, so every block lies below it.
  uint32_t hostLong0130;
  int16_t hostWord022C;
  uint8_t processorType;  ///< Never written, so it reads as the newest kind.

  // Events
  uint32_t doubleClickTicks;
  uint32_t caretBlinkTicks;
  uint8_t keyMap[16];  ///< Never written, so every key reads as down.

  // Files and resources
  int16_t fileDialogVolume;  ///< Negated.
  int32_t fileDialogDirectory;
  int16_t systemResourceFile;
  int16_t currentResourceFile;
  Flag resourceLoadFlag;
  Error resourceError;

  // Devices
  void* screenBaseAddress;
  DeviceHandle mainDevice;
  DeviceHandle displayDeviceList;
  DeviceHandle currentDevice;
  DeviceHandle textDevice;  ///< Where text was last drawn.

  // Drawing
  Flag imagingReady;
  Error imagingError;
  Handle portList;
  int32_t colorTableSeed;      ///< The last one handed out.
  uint8_t highlightModeFlags;  ///< With kHighlightOff clear, the next inverting transfer highlights instead.
  RgbColor highlightColor;
  RgbColor blackColor;
  RgbColor whiteColor;

  // Text
  int16_t defaultFontNumber;
  uint8_t defaultFontSize;
  int16_t systemFontSize;

  // The cursor
  DeviceHandle cursorDevice;
  Rect cursorRect;
  Rect cursorShieldRect;
  int16_t cursorShieldCount;
  int16_t cursorHideLevel;
  uint8_t cursorState;
  Flag cursorBusy;

  // Windows
  DrawingPort* windowList;
  DrawingPort* windowManagerPort;
  DrawingPort* defaultPort;  ///< Made current in place of a null port.
  RegionHandle desktopRegion;
  int16_t windowWord09FA;
  void (*dragHook)();  ///< Called at every step of dragging a window, unless null.

  // Menus and dialogs
  Handle menuList;
  int16_t menuBarHeight;
  int16_t lastAlertId;
  int16_t alertStage;
  Handle paramText[4];
  Handle textScrap;
  int16_t textScrapLength;

  // Media
  uint8_t soundChannelMode;
  void* compressionManagerGlobals;
};

inline constexpr uint8_t kHighlightOff = 0x80;

extern LowMemoryBlock gLowMemory;

namespace core {

void InitLowMemoryBlock();

/// A cleared block that hosts find through the extension globals.
Error StartToolboxStateBlock();
void FreeToolboxStateBlock();

/// The tick count at a reading of the multimedia timer. The product wraps.
constexpr uint32_t TicksAt(uint32_t milliseconds) { return milliseconds * 6 / 100; }

/// The ticks from one count to a later one, across the wrap.
constexpr uint32_t TicksBetween(uint32_t start, uint32_t end) {
  constexpr uint32_t kPeriod = UINT32_MAX / 100 + 1;
  return end >= start ? end - start : end + kPeriod - start;
}

uint32_t UpdateTickCount();

/// Has each reading of the tick count come this many ticks later than time alone would make it, until it is called
/// again with 0; time never goes back. It lets tests reach what happens after a wait without waiting.
void HastenTicks(uint32_t ticksPerReading);

}  // namespace core
}  // namespace hvml
