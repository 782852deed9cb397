/*
 * Moves pixels between two maps in one of three ways: by a routine of the caller's, by a raw
 * decompressor that is kept open between calls, or by the imaging layer.
 * TransferPixelsThroughRawCodec packs its arguments into a Transfer and picks the way; when the
 * raw decompressor refuses or fails, the same Transfer goes on to the imaging layer.
 * TransferPixelsAcrossScreens sits in front of it and, for a destination on the screen, first
 * finds out which displays are touched. The open instance and its description live in gRaw, which
 * is filled on first use and emptied by closing or forgetting it.
 */
#include "compression/transfer/raw_transfer.h"

#include <optional>

#include "compression/descriptions/descriptions.h"
#include "compression/manager/globals.h"
#include "compression/manager/services.h"
#include "compression/search/codec_search.h"
#include "compression/transfer/codec_maps.h"
#include "hvml/bit_transfer.h"
#include "hvml/codecs.h"
#include "hvml/components.h"
#include "hvml/low_memory.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"
#include "support/matrix.h"
#include "support/rect_mapping.h"

namespace hvml::compression {
namespace {

struct Transfer {
  const PixelMapRecord* source;  ///< Either of the two may be only a bit map.
  const PixelMapRecord* destination;
  Rect from;
  Rect to;
  int16_t mode;
  bool isAccurate;
  RegionHandle mask;

  bool IsCopy() const { return WithoutDither(mode) == kModeCopy; }
};

/// Kept from one transfer to the next, so that a frame that goes through a buffer opens and allocates nothing.
struct RawCodec {
  ComponentInstance instance = ComponentId::kNone;
  ImageDescriptionHandle description = nullptr;
};

RawCodec gRaw;

bool IsPixelMap(const PixelMapRecord* map) { return AsBitMap(map)->rowBytes & kPixelMapMark; }

int DepthOfMap(const PixelMapRecord* map) { return IsPixelMap(map) ? map->pixelSize : 1; }

const PixelMapRecord* Resolved(const PixelMapRecord* map) {
  return reinterpret_cast<const PixelMapRecord*>(ResolvePortBits(AsBitMap(map)));
}

// A routine of the caller's.

/// The routine sees a map that is just the source rect, with its corner at the origin.
void HandToRoutine(const Transfer& transfer, BitMapRecord& view, int depth, BitsRoutine* routine) {
  const Rect from = Offset(transfer.from, -view.bounds.left, -view.bounds.top);
  const int firstBit = from.left * depth;
  // For 1-bit pixels and a left edge of 13, the view starts at byte 1 and its left bound is -5, so
  // that column 0 falls on bit 5 of that byte. From 8 bits up the column is 0.
  const int columnInByte = (firstBit & 7) / depth;

  view.baseAddress += from.top * (view.rowBytes & kRowBytesMask) + (firstBit >> 3);
  view.bounds = RectOf(0, -columnInByte, from.Height(), from.Width());
  const Rect rect = RectOfSize(from.Width(), from.Height());
  routine(&view, &rect, &transfer.to, transfer.mode, transfer.mask);
}

void TransferByRoutine(const Transfer& transfer, BitsRoutine* routine) {
  if (!IsPixelMap(transfer.source)) {
    BitMapRecord view = *AsBitMap(transfer.source);
    return HandToRoutine(transfer, view, 1, routine);
  }

  const CodecMap locked(*transfer.source);
  if (!locked->baseAddress || locked->pixelSize <= 0) return;
  PixelMapRecord view = *locked;
  // CodecMap clears this mark, and without it the record would read as a plain bit map.
  view.rowBytes |= kPixelMapMark;
  HandToRoutine(transfer, reinterpret_cast<BitMapRecord&>(view), view.pixelSize, routine);
}

// The raw decompressor.

/// Whether a 'raw ' description can say how the source's pixels lie, and the codec can reach them.
bool SuitsRawCodec(const Transfer& transfer) {
  if (!transfer.IsCopy() || !IsPixelMap(transfer.source) || !IsPixelMap(transfer.destination)) return false;
  const PixelMapRecord& source = *transfer.source;
  if (source.pixelSize < 8 || source.RowBytes() % 4 != 0 || IsFourCharacterFormat(source.pixelFormat)) return false;
  // Rows of 24-bit pixels must have no padding: 100 pixels pass with exactly 300 bytes, while 101
  // take 303, which already fails the test for a multiple of 4.
  if (source.pixelSize == 24 && source.RowBytes() != 3 * source.bounds.Width()) return false;
  // Pixels that move within one map are left to the imaging layer, as the codec is not used when
  // both base addresses are equal.
  return source.baseAddress != imaging::HostDrawnBase() && source.baseAddress != transfer.destination->baseAddress;
}

bool HasResolutionOf(const PixelMapRecord& source, const PixelMapRecord& device) {
  return !ResolutionsDiffer(source.horizontalResolution, device.horizontalResolution) &&
         !ResolutionsDiffer(source.verticalResolution, device.verticalResolution);
}

Error ReadyRawCodec() {
  // A pending error of the kept instance closes it and releases the description too, so both are
  // made anew below.
  if (gRaw.instance != ComponentId::kNone && Failed(InstanceErrorTake(gRaw.instance))) CloseRawTransferInstance();
  if (gRaw.instance == ComponentId::kNone) {
    gRaw.instance = TRY(OpenCodec(kFirstCodec, {kRawCodecType, CodecSide::kDecompressor})).Take();
  }
  if (!gRaw.description) gRaw.description = AllocateRecordHandle<ImageDescription>();
  return gRaw.description ? Error::kNone : Error::kOutOfMemory;
}

/// Makes a span that has been scaled to nothing one pixel long, without passing `limit`.
void KeepOnePixel(int16_t& start, int16_t& end, int limit) {
  if (start != end) return;
  end < limit ? ++end : --start;
}

/// Where the mask leaves a plain rectangle, narrows both rects to that instead. They may become empty.
void DropRectangularMask(Transfer& transfer) {
  const RegionHandle shown = gGlobals.scratchRegion;
  if (!transfer.mask || !shown) return;
  imaging::SetRegionToRect(shown, &transfer.to);
  imaging::IntersectRegions(shown, transfer.mask, shown);
  if (!imaging::ViewOf(shown).IsRect()) return;

  const Rect to = (*shown)->bounds;
  if (!to.IsEmpty()) {
    // Mapped while transfer.to still holds the full rect. With a source of 100 columns, a
    // destination of 200 and a mask that leaves 50 to 150, the source narrows to 25 to 75.
    Rect from = MappedRect(to, transfer.to, transfer.from);
    KeepOnePixel(from.top, from.bottom, transfer.from.bottom);
    KeepOnePixel(from.left, from.right, transfer.from.right);
    transfer.from = Intersection(from, transfer.from);
  }
  // When nothing shows, `to` becomes empty, and TransferByRawCodec then returns success without
  // drawing.
  transfer.to = to;
  transfer.mask = nullptr;
}

Error DescribeSource(const PixelMapRecord& source) {
  const ImageDescriptionHandle description = gRaw.description;
  **description = HeaderForPixels(source);
  if (source.pixelSize != 8 || !source.colorTable) return Error::kNone;

  TRY(SetDescriptionColorTable(description, source.colorTable));
  const int16_t id = (*description)->colorTableId;
  if (FormatOfDepth(id) == PixelFormat::kGray8) (*description)->depth = id;
  return Error::kNone;
}

/// The codec takes its port for the destination, so it is told of the current port only if that is so.
ColorDrawingPort* PortDrawingInto(const PixelMapRecord& destination) {
  DrawingPort* current = GetCurrentPort(nullptr);
  ColorDrawingPort* port = IsPort(current) ? AsColorPort(current) : nullptr;
  if (!port) return nullptr;
  const PixelMapRecord& map = **port->pixelMap;
  return imaging::PixelAddressOf(map) == destination.baseAddress && map.bounds == destination.bounds ? port : nullptr;
}

bool CanDrawAsItIs(const DecompressParams& params) {
  const CodecCapabilities& can = *params.capabilities;
  // A codec that asks for extra columns or rows, cannot mask when there is a mask, or wants
  // another pixel layout is refused here, since this path has no buffer between it and the
  // destination.
  if (can.extraColumns != 0 || can.extraRows != 0) return false;
  if (params.maskRegion && !(can.flags & kCapabilityMasks)) return false;
  return DrawsInFormatOf(params.destination, can.wantedDepth, params.wantedFormats);
}

// The Transfer is taken by value, because DropRectangularMask alters its rects and mask, and the
// fallback needs them as they were.
Error TransferByRawCodec(Transfer transfer) {
  TRY(ReadyRawCodec());
  DropRectangularMask(transfer);
  if (transfer.from.IsEmpty() || transfer.to.IsEmpty() || transfer.source->bounds.IsEmpty()) return Error::kNone;

  const CodecMap source(*transfer.source);
  const CodecMap destination(*transfer.destination);
  if (!source->baseAddress || !destination->baseAddress) return Error::kBadParameter;
  TRY(DescribeSource(*source));

  // The data begins at the corner of the bounds, so the source rect is counted from there: bounds
  // starting at -10 and a rect at 5 give 15.
  const Rect from = Offset(transfer.from, -source->bounds.left, -source->bounds.top);
  const TransformMatrix3x3 matrix = math::RectMapping(from, transfer.to);
  CodecCapabilities capabilities{};
  DecompressParams params = WholeFrameParams(from, matrix, transfer.to);
  params.description = gRaw.description;
  params.data = source->baseAddress;
  params.capabilities = &capabilities;
  params.port = PortDrawingInto(*destination);
  params.destination = *destination;
  params.accuracy = transfer.isAccurate ? kQualityHigh : kQualityNormal;
  params.transferMode = transfer.mode;
  params.maskRegion = transfer.mask;

  TRY(PrepareDecompress(gRaw.instance, &params));
  if (!CanDrawAsItIs(params)) return Error::kCodecCannotDo;

  TemporaryMaskBitMap mask = {.bits = {.bounds = RectOfSize(transfer.to.Width(), transfer.to.Height())}};
  // Set up before the mask is made, so that the bits go on a failure as well as after the band is
  // drawn.
  ScopeExit releaseMask([&] { ReleaseMaskBits(mask); });
  if (transfer.mask) {
    MakeTemporaryPixMap(transfer.mask, &mask, transfer.to.TopLeft());
    if (!mask.bits.baseAddress) return Error::kOutOfMemory;
    params.maskBits = &mask.bits;
  }
  return DecompressBand(gRaw.instance, &params);
}

// The imaging layer.

/// Indexed pixels gain nothing by dithering onto as many colours, unless they are shrunk with care.
bool NeedsNoDither(const Transfer& transfer) {
  const int depth = DepthOfMap(transfer.source);
  const bool shrinks = transfer.to.Width() < transfer.from.Width() || transfer.to.Height() < transfer.from.Height();
  // An 8-bit source needs no dither on a map of 8 bits or more; on a 4-bit map it does, and also
  // when an accurate transfer shrinks it.
  return depth <= 8 && DepthOfMap(transfer.destination) >= depth && !(shrinks && transfer.isAccurate);
}

void TransferByImagingLayer(const Transfer& transfer, bool byPlainCall) {
  const BitMapRecord* source = AsBitMap(transfer.source);
  const BitMapRecord* destination = AsBitMap(transfer.destination);
  int16_t mode = transfer.mode;
  if (transfer.IsCopy() && NeedsNoDither(transfer)) mode = kModeCopy;
  if (byPlainCall || !transfer.IsCopy()) {
    return TransferPixelsBetweenMaps(source, destination, &transfer.from, &transfer.to, mode, transfer.mask);
  }

  // A 1-bit source that is shrunk accurately comes through the test above with its dither still
  // set; here it is dropped.
  if (DepthOfMap(transfer.source) == 1) mode = kModeCopy;
  PixelTransferRequestEntry(source, nullptr, destination, &transfer.from, nullptr, &transfer.to, mode, nullptr,
                            transfer.mask, nullptr, nullptr, 0);
}

struct ScreensMet {
  int count = 0;
  DeviceHandle last = nullptr;
};

ScreensMet ScreensUnder(const Rect& global) {
  ScreensMet met;
  for (DeviceHandle device = GetFirstDisplayDevice(); device; device = GetNextDisplayDevice(device)) {
    // `last` is the one screen met when the count is 1; with more, it is merely the last in the
    // list.
    if ((*device)->Has(kScreenDeviceBit) && Overlap((*device)->rect, global)) met = {met.count + 1, device};
  }
  return met;
}

}  // namespace

void TransferPixelsThroughRawCodec(const PixelMapRecord* source, const PixelMapRecord* destination,
                                   const Rect* sourceRect, const Rect* destinationRect, int16_t mode, RegionHandle mask,
                                   uint16_t rawPathFlags, BitsRoutine* custom) {
  if (!source || !sourceRect || !destinationRect) return;
  Transfer transfer = {
      .source = Resolved(source),
      .from = *sourceRect,
      .to = *destinationRect,
      .mode = static_cast<int16_t>(mode & ~kModeNormalAccuracyFlag),
      .isAccurate = !(mode & kModeNormalAccuracyFlag),
      .mask = mask,
  };
  // This comes before the destination is checked, as a routine may be used with a null
  // destination.
  if (custom && custom != kNoCustomTransfer) return TransferByRoutine(transfer, custom);
  if (!destination) return;
  transfer.destination = Resolved(destination);

  const DisplayDevice& device = **GetCurrentDisplayDevice();
  bool byPlainCall = (rawPathFlags & kTransferByPlainCall) || device.searchRoutines;
  if (!byPlainCall && !(rawPathFlags & kTransferByDriver) && SuitsRawCodec(transfer)) {
    // A resolution other than the current device's rules out the codec and also sends the pixels
    // by the plain call. A codec that fails leaves byPlainCall false, so its transfer goes through
    // the request entry.
    byPlainCall = !HasResolutionOf(*transfer.source, **device.pixelMap);
    if (!byPlainCall && !Failed(TransferByRawCodec(transfer))) return;
  }
  TransferByImagingLayer(transfer, byPlainCall);
}

Error TransferPixelsAcrossScreens(const PixelMapRecord* source, const PixelMapRecord* destination,
                                  const Rect* sourceRect, const Rect* destinationRect, int16_t mode,
                                  RegionHandle mask) {
  imaging::SetImagingError(Error::kNone);
  if (!destination || !destinationRect) return Error::kNone;
  const auto transfer = [&](const PixelMapRecord* onto, uint16_t flags) {
    TransferPixelsThroughRawCodec(source, onto, sourceRect, destinationRect, mode, mask, flags, nullptr);
    return Error::kNone;
  };

  const BitMapRecord& bits = *ResolvePortBits(AsBitMap(destination));
  if (bits.baseAddress != GetScreenBaseAddress()) return transfer(destination, 0);

  // From local to global coordinates: with bounds starting at -100, a rect at 20 lies at 120.
  const ScreensMet screens = ScreensUnder(Offset(*destinationRect, -bits.bounds.left, -bits.bounds.top));
  if (screens.count == 0) return Error::kNone;
  if (screens.count > 1) return transfer(destination, kTransferByPlainCall);

  DeviceScope deviceScope(screens.last);
  PixelMapRecord screen = **(*screens.last)->pixelMap;
  if (screen.baseAddress == bits.baseAddress) return transfer(destination, 0);
  // The display's bounds are moved into the destination's coordinates, so that the rects still
  // apply: a screen at 1024 with destination bounds at -100 starts at 924.
  screen.bounds = Offset(screen.bounds, bits.bounds.left, bits.bounds.top);
  return transfer(&screen, 0);
}

ComponentInstance RawTransferInstance() { return gRaw.instance; }

void CloseRawTransferInstance() {
  // gRaw is emptied before anything is closed, so nothing that runs meanwhile can find an instance
  // that is going away.
  const RawCodec raw = std::exchange(gRaw, {});
  if (raw.instance != ComponentId::kNone) CloseInstance(raw.instance);
  if (raw.description) ReleaseHandle(raw.description);
}

// Drops the instance and the description without closing or releasing either.
void ForgetRawTransfer() { gRaw = {}; }

}  // namespace hvml::compression
