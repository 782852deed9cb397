/*
 * Turns the arguments of a call into a checked request that holds its own copies of the maps, and
 * later turns that request into a blit job and draws it. RunPixelTransfer builds a fresh job from
 * a constant request, so the same request can be run again for another screen.
 */
#include "imaging/transfer/transfer_request.h"

#include "imaging/error.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"
#include "imaging/transfer/blit_preparation.h"
#include "imaging/transfer/color_scopes.h"
#include "pixels/transfer.h"

namespace hvml::imaging {
namespace {

/// The alpha modes of sequences are drawn as the boolean modes in their low bits.
constexpr int kIgnoredModeBits = 0x300;

}  // namespace

Result<TransferArea> TransferArea::Of(const BitMapRecord* bits, const Rect* rect) {
  // The bits field of a null port has the address offsetof(DrawingPort, bits), not null, so every
  // address up to that one is refused.
  if (!rect || reinterpret_cast<uintptr_t>(bits) <= offsetof(DrawingPort, bits)) return Error::kBadParameter;
  if (const PixelMapRecord* map = AsPixelMap(bits)) return TransferArea{*map, *rect};
  return TransferArea{{bits->baseAddress, bits->rowBytes, bits->bounds}, *rect};
}

Result<PixelTransferRequest> NormalizeTransferRequest(const BitMapRecord* source, const BitMapRecord* mask,
                                                      const BitMapRecord* destination, const Rect* sourceRect,
                                                      const Rect* maskRect, const Rect* destinationRect, int mode,
                                                      RegionHandle maskRegion) {
  PixelTransferRequest request = {.mode = mode, .maskRegion = maskRegion};
  request.source = TRY(TransferArea::Of(source, sourceRect));
  request.destination = TRY(TransferArea::Of(destination, destinationRect));
  // Without a mask, maskRect is not looked at and may be null; with one, a null maskRect fails the
  // whole request.
  if (mask) request.mask = TRY(TransferArea::Of(mask, maskRect));
  return request;
}

bool TargetsPort(const PixelTransferRequest& request, const DrawingPort& port) {
  const BitMapRecord& bits = *ResolvePortBits(&port.bits);
  const PixelMapRecord& destination = request.destination.map;
  // The origin must match too: the port's regions are in its own coordinates and would clip the
  // wrong pixels of a map with another origin.
  return destination.baseAddress == bits.baseAddress && destination.bounds.TopLeft() == bits.bounds.TopLeft();
}

void RunPixelTransfer(const PixelTransferRequest& request, DeviceHandle sourceDevice) {
  DrawingPort& port = *CurrentPort();
  pixels::BlitJob job = {
      .destination = DescribeBitsForBlit(request.destination.Bits()),
      .mode = request.mode & ~kIgnoredModeBits,
      .source = DescribeBitsForBlit(request.source.Bits(), sourceDevice),
      .requestedSourceRect = request.source.rect,
      .requestedDestinationRect = request.destination.rect,
  };
  if (request.mask) {
    job.mask = DescribeBitsForBlit(request.mask->Bits(), sourceDevice);
    job.requestedMaskRect = request.mask->rect;
  }
  // An invalid mode or a failed clip ends the transfer quietly, before the port or the device is
  // touched.
  if (!IsValidTransferMode(job.mode) || !pixels::ClipTransferToMaps(job)) return;
  if (!ClipJobToRegions(job, request.destinationIsPort ? &port : nullptr, request.maskRegion)) return;

  const PortPixelsScope keepPixels(port);
  // Made current before the mode is prepared, so that preparation and drawing both happen on the
  // destination's device. The scopes end in reverse order: first the device returns, then the
  // port's pixel values.
  const DeviceScope device(MatchDeviceToBits(job.destination));
  PrepareBlitMode(job, port);
  Report(pixels::DrawTransfer(job));
}

}  // namespace hvml::imaging
