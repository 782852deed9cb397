// A transfer on its way from a call to the pixel engine.
#pragma once

#include <optional>

#include "hvml/ports.h"
#include "support/result.h"

namespace hvml::imaging {

/// A map and a rectangle in it, copied so that nothing that the caller does meanwhile can move them.
struct TransferArea {
  /// Never the bits field of a colour port. Of a plain bit map only the first three fields are filled.
  PixelMapRecord map;
  Rect rect;

  /// kBadParameter for a null rect, a null map, or the bits field of a null port.
  static Result<TransferArea> Of(const BitMapRecord* bits, const Rect* rect);

  const BitMapRecord& Bits() const { return *AsBitMap(&map); }
};

struct PixelTransferRequest {
  TransferArea source;
  TransferArea destination;
  std::optional<TransferArea> mask;
  int mode;
  RegionHandle maskRegion;
  /// If the destination is the current port, its bits routine draws.
  bool routeThroughPort = false;
  /// The current port's regions clip.
  bool destinationIsPort = false;
};

/// `mask` may be null.
Result<PixelTransferRequest> NormalizeTransferRequest(const BitMapRecord* source, const BitMapRecord* mask,
                                                      const BitMapRecord* destination, const Rect* sourceRect,
                                                      const Rect* maskRect, const Rect* destinationRect, int mode,
                                                      RegionHandle maskRegion);

/// Whether the destination is the port's pixels, in the port's coordinates.
bool TargetsPort(const PixelTransferRequest& request, const DrawingPort& port);

// The stages that a request passes, in order. All need a current port, and leave failures in the imaging error.

/// Hands it to the current port's bits routine, or on to the devices.
void ExecuteTransferRequest(PixelTransferRequest request);

/// Hands one whose destination is the port to the port's bits routine, in a form that the routine can be given.
void CallBitsRoutine(const DrawingPort& port, PixelTransferRequest& request);

/// Runs it once for each screen, or pair of screens, that it may touch; then ends highlighting.
void DispatchTransferAcrossDevices(PixelTransferRequest request);

/// Draws it. A source or mask on the screen is read from `sourceDevice`; a destination there is the current device.
void RunPixelTransfer(const PixelTransferRequest& request, DeviceHandle sourceDevice);

}  // namespace hvml::imaging
