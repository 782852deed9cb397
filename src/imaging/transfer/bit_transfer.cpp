/*
 * Carries out copies between maps, with or without a mask. A call is normalized into a request,
 * which then goes either to the bits routine of the current port or straight to the dispatch
 * across devices. The standard bits routine is here as well: it records the copy in the picture
 * and draws by the direct way. Errors end up in the imaging error, and a request that failed to
 * normalize is dropped before use.
 */
#include "imaging/transfer/bit_transfer.h"

#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/gdi/host_blit.h"
#include "imaging/globals.h"
#include "imaging/pictures/recording.h"
#include "imaging/ports/current_port.h"
#include "imaging/transfer/blit_preparation.h"
#include "imaging/transfer/direct_access.h"
#include "imaging/transfer/transfer_request.h"
#include "pixels/scratch_stack.h"

namespace hvml::imaging {
namespace {

/// The routine of a classic port may know nothing but bit maps, so a deeper source is converted for it.
Error DrawAsBitMap(BitsRoutine* draw, const PixelTransferRequest& request) {
  const Rect& rect = request.source.rect;
  // An empty rectangle would give a row size or a height of zero, and there is nothing to draw.
  if (rect.IsEmpty()) return Error::kNone;

  // Gives the scratch memory back on return, so the bits are good only while the routine runs.
  const pixels::ScratchMark mark;
  // One bit per pixel, rounded up to whole 16-bit words: 17 pixels need 4 bytes.
  const int rowBytes = (rect.Width() + 15) / 16 * 2;
  const std::span<uint8_t> bits = TRY(pixels::ScratchAlloc<uint8_t>(rowBytes * rect.Height()));
  // The converted map has the source rectangle as its bounds, so the same rectangle serves for
  // both maps.
  const TransferArea converted = {{bits.data(), static_cast<uint16_t>(rowBytes), rect}, rect};
  // The conversion takes only the dither flag, and the routine gets the mode without it. Dithering
  // is thus done once, and the rest of the mode is left to the routine.
  DispatchTransferAcrossDevices({request.source, converted, std::nullopt, request.mode & kModeDitherFlag});
  draw(&converted.Bits(), &rect, &request.destination.rect, static_cast<int16_t>(WithoutDither(request.mode)),
       request.maskRegion);
  return Error::kNone;
}

/// The port's pixel values may be those of another device than the one that is current now.
void SetPortColorsAgain() {
  // Reading each colour and setting it again looks up its pixel value on the device that is
  // current now.
  RgbColor color;
  GetForeRgb(&color);
  SetForeRgb(&color);
  GetBackRgb(&color);
  SetBackRgb(&color);
}

}  // namespace

void CallBitsRoutine(const DrawingPort& port, PixelTransferRequest& request) {
  BitsRoutine* const standard = StandardRoutines().bits;
  BitsRoutine* const draw = port.routines ? port.routines->bits : standard;
  PixelMapRecord& source = request.source.map;
  // Only a custom routine of a classic port needs this care. The standard one and those of colour
  // ports get pixel maps as they are.
  if (draw != standard && !IsColorPort(&port) && (source.rowBytes & kPixelMapMark)) {
    if (source.pixelSize > 1) {
      Report(DrawAsBitMap(draw, request));
      return;
    }
    // A one-bit pixel map has the layout of a bit map, so dropping the mark is enough. This
    // changes the request's own record, not the caller's map.
    source.rowBytes &= ~kPixelMapMark;
  }
  draw(&request.source.Bits(), &request.source.rect, &request.destination.rect, static_cast<int16_t>(request.mode),
       request.maskRegion);
}

// The request is taken by value because the mode, and the source map in CallBitsRoutine, are
// changed on the way.
void ExecuteTransferRequest(PixelTransferRequest request) {
  request.mode &= ~kModePatternFlag;
  if (request.routeThroughPort) {
    const DrawingPort& port = *CurrentPort();
    // The port's routine is used only when the copy really lands in that port; any other map is
    // drawn directly.
    if (TargetsPort(request, port)) return CallBitsRoutine(port, request);
    SetPortColorsAgain();
  }
  DispatchTransferAcrossDevices(request);
}

void TransferPixelsBetweenMaps(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                               const Rect* destinationRect, int16_t mode, RegionHandle maskRegion) {
  // Run twice below, since the first request may describe pixels that have moved by the time of
  // drawing.
  const auto makeRequest = [&] {
    return NormalizeTransferRequest(source, nullptr, destination, sourceRect, nullptr, destinationRect, mode,
                                    maskRegion);
  };
  auto request = makeRequest();
  // The error test has to come first: the request may be dereferenced only when it holds a value.
  // A true answer from CopyPixelsToWindow ends the call.
  if (Failed(Report(request.error())) || CopyPixelsToWindow(*request, *CurrentPort())) return;

  // Compared with the whole mark, so that a map with only some of its bits is not taken for a
  // colour port.
  const bool isColorPort = (destination->rowBytes & kColorPortMark) == kColorPortMark;
  const bool onScreen = IsScreen(*destination);
  const DirectAccessScope access(*CurrentPort(), isColorPort || onScreen, onScreen);
  // Getting at the screen may have moved its pixels.
  request = makeRequest();
  // Set on this path and not in TransferPixelsWithDeepMask, which DefaultBitsDrawing calls. A
  // custom bits routine that falls back on DefaultBitsDrawing is therefore not called again.
  request->routeThroughPort = true;
  ExecuteTransferRequest(*request);
}

void TransferPixelsWithMask(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                            const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect) {
  TransferPixelsWithDeepMask(source, mask, destination, sourceRect, maskRect, destinationRect, kModeCopy, nullptr);
}

void TransferPixelsWithDeepMask(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                                const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect, int16_t mode,
                                RegionHandle maskRegion) {
  const auto request =
      NormalizeTransferRequest(source, mask, destination, sourceRect, maskRect, destinationRect, mode, maskRegion);
  if (!Failed(Report(request.error()))) ExecuteTransferRequest(*request);
}

void DefaultBitsDrawing(const BitMapRecord* source, const Rect* sourceRect, const Rect* destinationRect, int16_t mode,
                        RegionHandle maskRegion) {
  const DrawingPort& port = *CurrentPort();
  // Source and rectangle are checked before `*sourceRect` is read for the recording below.
  if (Failed(Report(TransferArea::Of(source, sourceRect).error()))) return;
  if (!destinationRect) return SetImagingError(Error::kBadParameter);
  if (Failed(Report(RecordBitsInPicture(source, *sourceRect, *destinationRect, mode, maskRegion)))) return;
  // Tested after the recording, so a picture gets the copy although the hidden pen keeps it off
  // the port.
  if (port.penVisibility < 0) return;
  TransferPixelsWithDeepMask(source, nullptr, &port.bits, sourceRect, nullptr, destinationRect, mode, maskRegion);
}

void PixelTransferRequestEntry(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                               const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect, int16_t mode,
                               const void*, RegionHandle maskRegion, RegionHandle, RegionHandle, int32_t) {
  // The pattern flag is taken out here because this path does not pass through
  // ExecuteTransferRequest.
  const auto request = NormalizeTransferRequest(source, mask, destination, sourceRect, maskRect, destinationRect,
                                                mode & ~kModePatternFlag, maskRegion);
  // Runs on the current device alone, without the port's bits routine or the spread across
  // devices.
  if (!Failed(Report(request.error()))) RunPixelTransfer(*request, GetCurrentDisplayDevice());
}

}  // namespace hvml::imaging
