/*
 * Owns the shared global block and the extension globals it points to, and computes the tick
 * count. InitLowMemoryBlock has to run before StartToolboxStateBlock, because it clears the
 * pointer that the latter stores.
 */
#include "core/low_memory/low_memory.h"

#include <windows.h>

#include <mmsystem.h>
#include <atomic>
#include <cstring>

#include "hvml/memory.h"

namespace hvml {

LowMemoryBlock gLowMemory;

namespace core {
namespace {

constexpr int16_t kSystemVersion = 0x0700;
constexpr uint32_t kDoubleClickTicks = 32;
constexpr int16_t kDefaultFontNumber = 12;
constexpr int32_t kToolboxStateBytes = 352;

ExtensionGlobals gExtensionGlobals;

}  // namespace

void InitLowMemoryBlock() {
  // The fill comes first, since it would wipe out the values assigned below.
  std::memset(static_cast<void*>(&gLowMemory), 0xFF, sizeof gLowMemory);
  gExtensionGlobals = {};

  gLowMemory.extensionGlobals = &gExtensionGlobals;
  gLowMemory.soundChannelMode = 0;
  gLowMemory.systemVersion = kSystemVersion;
  gLowMemory.doubleClickTicks = kDoubleClickTicks;
  gLowMemory.defaultFontNumber = kDefaultFontNumber;
  gLowMemory.textScrap = nullptr;
  gLowMemory.textScrapLength = 0;
  gLowMemory.dragHook = nullptr;
}

Error StartToolboxStateBlock() {
  gExtensionGlobals.toolboxState = AllocateClearedPointer(kToolboxStateBytes);
  return GetMemoryError();
}

void FreeToolboxStateBlock() {
  ReleasePointer(gExtensionGlobals.toolboxState);
  // Hosts can reach this pointer through the extension globals, so it must not outlive its block.
  gExtensionGlobals.toolboxState = nullptr;
}

namespace {

std::atomic<uint32_t> gTicksPerReading = 0;
std::atomic<uint32_t> gTicksAhead = 0;

}  // namespace

// The lead grows with each reading: after HastenTicks(60) the first is 60 ticks ahead, the second
// 120. HastenTicks(0) stops the growth but keeps the lead, so the count does not drop back.
uint32_t UpdateTickCount() { return TicksAt(timeGetTime()) + (gTicksAhead += gTicksPerReading); }

void HastenTicks(uint32_t ticksPerReading) { gTicksPerReading = ticksPerReading; }

}  // namespace core
}  // namespace hvml
