/*
 * Brings the imaging layer up and takes it down again. Starting wipes the shared state, makes the
 * main device, installs the standard routines and last fills the globals, which marks imaging as
 * ready. Stopping destroys the devices, and ForgetImagingLayer drops what other modules remember.
 * The order in StartImagingLayer matters, because later steps write into or read from what earlier
 * ones set up.
 */
#include "imaging/startup/startup.h"

#include "core/handles.h"
#include "core/low_memory/low_memory.h"
#include "hvml/bit_transfer.h"
#include "hvml/pictures.h"
#include "hvml/shapes.h"
#include "imaging/color/standard_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/gdi/back_end.h"
#include "imaging/globals.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/pictures/playback.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pattern_alignment.h"
#include "imaging/ports/ports.h"
#include "imaging/startup/globals.h"
#include "imaging/transfer/drawing_hooks.h"
#include "imaging/worlds/world_devices.h"
#include "imaging/worlds/worlds.h"

namespace hvml::imaging {
namespace {

// Without the active bit, drawing over several screens would pass the device by.
constexpr uint16_t kMainDeviceFlags =
    1 << kActiveDeviceBit | 1 << kScreenDeviceBit | 1 << kMainDeviceBit | 1 << kPortsFollowBit;

DeviceHandle gSpareDevice = nullptr;
ColorDrawingPort gLibraryColorPort;

void ResetLowMemory() {
  LowMemoryBlock& low = gLowMemory;
  low.imagingReady = false;
  low.imagingError = Error::kNone;
  low.blackColor = kBlackRgb;
  low.whiteColor = kWhiteRgb;
  low.cursorRect = {};
  low.cursorShieldCount = 0;
  low.cursorHideLevel = 0;
  low.cursorState = 0;
  low.cursorBusy = false;
}

void SetMainDevice(DeviceHandle device) {
  LowMemoryBlock& low = gLowMemory;
  low.mainDevice = low.currentDevice = low.displayDeviceList = low.cursorDevice = low.textDevice = device;
}

Error MakeMainDevice() {
  // Cleared first, so that a failed allocation leaves no device in these fields.
  SetMainDevice(nullptr);
  const DeviceHandle device = AllocDisplayDevice(0, kMainScreenMode);
  if (!device) return Error::kOutOfMemory;
  (*device)->flags |= kMainDeviceFlags;
  SetMainDevice(device);
  gLowMemory.screenBaseAddress = MapOf(device).baseAddress;
  return Error::kNone;
}

/// Each goes through the dispatcher, so that a host that calls one from its own routine holds the lock.
void InstallStandardRoutines() {
  StandardRoutines() = {{
      .line = RoutineFor<DefaultLineToDrawing>,
      .rect = RoutineFor<DefaultRectDrawing>,
      .roundRect = RoutineFor<DefaultRoundRectDrawing>,
      .oval = RoutineFor<DefaultOvalDrawing>,
      .arc = RoutineFor<DefaultArcDrawing>,
      .polygon = RoutineFor<DefaultPolygonDrawing>,
      .region = RoutineFor<DefaultRegionDrawing>,
      .bits = RoutineFor<DefaultBitsDrawing>,
      .comment = RoutineFor<DefaultCommentDrawing>,
      .getPictureData = RoutineFor<hvml::DefaultGetPictureData>,
      .putPictureData = RoutineFor<DefaultPutPictureData>,
  }};
  // Set directly, unlike the routines above, which go through RoutineFor.
  StandardRoutines().skipOpcode = SkipPictureOpcodeData;
}

void MakeSpareDevice() {
  gSpareDevice = AllocDisplayDevice(0, kNoDeviceMode);
  if (!gSpareDevice) return;
  // Room for the largest indexed table is made now. If there is none, the device is given up, and
  // SpareDevice then returns null.
  const Error room = TryResizeHandle(MapOf(gSpareDevice).colorTable, ColorLookupTable::BytesFor(kMaxIndexedColors));
  if (Failed(room)) DestroyDisplayDevice(std::exchange(gSpareDevice, nullptr));
}

}  // namespace

DeviceHandle SpareDevice() { return gSpareDevice; }

Error StartImagingLayer() {
  StartGdiBackEnd();
  ResetModuleState();
  ResetLowMemory();
  // The only step whose failure stops the start; a missing spare device does not.
  TRY(MakeMainDevice());
  // Has to follow ResetModuleState, which overwrites the routine table with one bits.
  InstallStandardRoutines();
  MakeSpareDevice();
  // Comes after MakeMainDevice, since the globals take their screenBits from the current device.
  // Null keeps the library's own record, which the reset put in force.
  InitImagingGlobals(nullptr);
  return Error::kNone;
}

void StopImagingLayer() {
  StopGdiBackEnd();
  DestroyDisplayDevice(std::exchange(gSpareDevice, nullptr));
  // The main device is read from low memory here, so its fields are cleared only afterwards.
  DestroyDisplayDevice(GetMainDisplayDevice());
  SetMainDevice(nullptr);
}

void ForgetImagingLayer() {
  ForgetCurrentPorts();
  ForgetOffscreenDevices();
  ForgetDrawingHooks();
  ForgetPlayback();
  ForgetPatternAlignments();
}

void OpenLibraryColorPort() {
  // Without a main device, or if the port fails to open, the current port is left as it is.
  if (GetMainDisplayDevice() && !Failed(OpenColorPort(&gLibraryColorPort)))
    SetCurrentWorld(&gLibraryColorPort, nullptr);
}

}  // namespace hvml::imaging
