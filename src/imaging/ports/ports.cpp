/*
 * Opens, initialises and closes classic and colour ports. Opening allocates the handles and lists
 * the port, then initialising makes it current and gives it default values; initialising alone
 * relies on the handles that opening made. Closing takes the port off the list before its handles
 * are released. A colour port goes through the same common steps, then adds its map, patterns and
 * extension.
 */
#include "imaging/ports/ports.h"

#include "core/low_memory/low_memory.h"
#include "imaging/blocks.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pattern_alignment.h"
#include "imaging/ports/patterns.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/ports/port_list.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"

namespace hvml::imaging {
namespace {

/// Lists the port and gives it its two regions.
Error OpenCommon(DrawingPort* port) {
  // Both regions exist before the port is listed, and listing is the last step that can fail, so a
  // failure leaves the port unlisted and its fields unchanged.
  OwnedRegion visible(AllocEmptyRegion());
  OwnedRegion clip(AllocEmptyRegion());
  if (!visible || !clip) return Error::kOutOfMemory;
  TRY(AddOpenPort(port));
  port->visibleRegion = visible.Take();
  port->clipRegion = clip.Take();
  return Error::kNone;
}

void InitCommon(DrawingPort& port) {
  // Comes first because the setters used later, such as SetPortPattern, act on the current port.
  SetCurrentPort(&port);
  port.deviceWord = 0;
  port.portRect = (*GetMainDisplayDevice())->rect;
  ResetPatternAlignment(port);
  SetRegionToRect(port.visibleRegion, &port.portRect);
  SetRegionToRect(port.clipRegion, &kWideOpenRect);

  port.penLocation = {};
  port.penSize = {1, 1};
  port.penMode = kModePatternCopy;
  port.penVisibility = 0;

  port.textFont = 0;
  port.textFace = 0;
  port.textMode = kModeOr;
  port.textSize = 0;
  port.spaceExtra = 0;

  port.colorPlaneBit = 0;
  port.patternStretch = 0;
  port.recordedPicture = nullptr;
  port.recordsRegion = false;
  port.recordsPolygon = false;
  port.routines = nullptr;
}

/// The map shares the device's pixels and colour table, but has an extension of its own.
Error CopyDeviceMap(PixelMapHandle map) {
  const PixelMapHandle deviceMap = (*GetCurrentDisplayDevice())->pixelMap;
  // A port that uses the device's own map has nothing to copy, and must not have its extension
  // replaced.
  if (map == deviceMap) return Error::kNone;
  PixelMapExtension** const deviceExtension = (*deviceMap)->extension;
  PixelMapExtension** extension = (*map)->extension;
  // A live extension of the map's own is reused. One that is dead or is the device's is replaced
  // without being released, as it is not the port's to free.
  if (!memory::IsLiveHandle(extension) || extension == deviceExtension) {
    extension = deviceExtension ? AllocSizedRecordHandle<PixelMapExtension>() : nullptr;
  }
  **map = **deviceMap;
  (*map)->extension = extension;
  // A missing extension is an error only when the device has one to copy.
  return deviceExtension && !extension ? Error::kOutOfMemory : CopyHandleContents(deviceExtension, extension);
}

Error InitExtension(ColorDrawingPort& port) {
  if (!port.extension) port.extension = AllocateRecordHandle<ColorPortExtension>();
  if (!port.extension) return Error::kOutOfMemory;
  // A port initialised again keeps the extension values it has.
  if ((*port.extension)->flags & kPortExtensionReady) return Error::kNone;
  // An extension that is not marked ready may have another size, so it is resized before the whole
  // record is written.
  TRY(TryResizeHandle(port.extension, sizeof(ColorPortExtension)));
  **port.extension = {.highlightColor = gLowMemory.highlightColor, .flags = kPortExtensionReady};
  return Error::kNone;
}

Error InitColorPort(ColorDrawingPort& port) {
  InitCommon(*AsPort(&port));
  port.characterExtra = 0;
  port.penFraction = kHalfPixel;
  TRY(CopyDeviceMap(port.pixelMap));
  // Works only after InitCommon has made this port current. Patterns the port already owns are
  // reused, so initialising again does not leak them.
  TRY(SetPortPattern(PatternUse::kPen, kBlackPattern));
  TRY(SetPortPattern(PatternUse::kBack, kWhitePattern));
  TRY(SetPortPattern(PatternUse::kFill, kBlackPattern));
  SetForeColorValue(kBlackColor);
  SetBackColorValue(kWhiteColor);
  return InitExtension(port);
}

}  // namespace

void OpenDrawingPort(DrawingPort* port) {
  // Initialising writes to the regions, so it must not run when they could not be made.
  if (!Failed(Report(OpenCommon(port)))) InitDrawingPort(port);
}

void InitDrawingPort(DrawingPort* port) {
  port->bits = OneBitViewOf(MapOf(GetCurrentDisplayDevice()));
  InitCommon(*port);
  port->backPattern = kWhitePattern;
  port->fillPattern = kBlackPattern;
  port->penPattern = kBlackPattern;
  port->foreColor = kBlackColor;
  port->backColor = kWhiteColor;
}

void CloseDrawingPort(DrawingPort* port) {
  RemoveOpenPort(port);
  ResetPatternAlignment(*port);
  // The fields are cleared as the regions go, so the closed port holds no stale handles.
  ReleaseHandles(std::exchange(port->visibleRegion, nullptr), std::exchange(port->clipRegion, nullptr));
}

Error OpenColorPort(ColorDrawingPort* port) {
  // Allocated before OpenCommon, so that running out of memory here needs no undoing.
  OwnedHandleTo<PixelMapRecord> map(AllocateRecordHandle<PixelMapRecord>());
  if (!map) return Error::kOutOfMemory;
  TRY(OpenCommon(AsPort(port)));
  port->pixelMap = map.Take();
  port->version = kColorPortVersion;
  port->extension = nullptr;
  // InitColorPort tests the extension and these fields to decide what to reuse, so they must not
  // hold leftover values.
  port->penPixelPattern = port->backPixelPattern = port->fillPixelPattern = nullptr;

  // Remembered now because InitColorPort changes the current port, even when it fails later.
  DrawingPort* const previous = GetCurrentPort(nullptr);
  const Error error = InitColorPort(*port);
  if (Failed(error)) {
    // Undoes the listing and frees whatever had been made, after which the earlier port becomes
    // current again.
    CloseColorDrawingPort(port);
    SetCurrentPort(previous);
  }
  return error;
}

void OpenColorDrawingPort(ColorDrawingPort* port) { Report(OpenColorPort(port)); }

void InitColorDrawingPort(ColorDrawingPort* port) {
  // A classic port is ignored. After a failure the port stays open, but without the patterns it
  // owned.
  if (IsColorPort(AsPort(port)) && Failed(Report(InitColorPort(*port)))) FreeOwnedPatterns(*port);
}

void CloseColorDrawingPort(ColorDrawingPort* port) {
  CloseDrawingPort(AsPort(port));
  // A classic port passed here gets only the common closing.
  if (!IsColorPort(AsPort(port))) return;
  FreeOwnedPatterns(*port);
  // Only the extension is the port's own; the colour table is shared with the device by
  // CopyDeviceMap. FreePixelMapHandle would free that table too, so it must not be used here.
  if (port->pixelMap) ReleaseHandles((*port->pixelMap)->extension);
  ReleaseHandles(std::exchange(port->pixelMap, nullptr), std::exchange(port->extension, nullptr));
}

void FillStandardDrawingRoutines(DrawingRoutineTable* table) { *table = StandardRoutines(); }
void FillStandardColorDrawingRoutines(ColorDrawingRoutineTable* table) { *table = StandardRoutines(); }

}  // namespace hvml::imaging
