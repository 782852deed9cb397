/*
 * Borrows the port's drawing state, describes the decompressor's pixels to the imaging layer and
 * gives the state back at the end. The constructor changes the port, Prepare fills in the source
 * record, the rects and any mask, and Draw then only needs the address of the rows. Prepare has to
 * succeed before Draw, which reads what it set. The params are held by reference and must outlive
 * the object, whose destructor still reads the port from them.
 */
#include "codecs/raw/imaging_transfer.h"

#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "support/geometry.h"

namespace hvml::codecs {

ImagingTransfer::ImagingTransfer(const DecompressParams& params, int mode)
    : params_(params),
      mode_(static_cast<int16_t>(mode)),
      destination_(params.destination),
      savedFore_(kBlackRgb),
      savedBack_(kWhiteRgb) {
  // Marks the record as a pixel map, which AsBitMap alone would not show. This is a copy, so the
  // caller's record stays unmarked.
  destination_.rowBytes |= kPixelMapMark;
  if (!params.port) return;
  savedRoutines_ = std::exchange(params.port->routines, nullptr);
  // The saved colours still hold black and white here, so the destructor finds nothing to restore.
  if (WithoutDither(mode) != kModeCopy) return;

  GetForeRgb(&savedFore_);
  GetBackRgb(&savedBack_);
  if (savedFore_ != kBlackRgb) SetForeRgb(&kBlackRgb);
  if (savedBack_ != kWhiteRgb) SetBackRgb(&kWhiteRgb);
}

ImagingTransfer::~ImagingTransfer() {
  if (params_.port) params_.port->routines = savedRoutines_;
  if (savedFore_ != kBlackRgb) SetForeRgb(&savedFore_);
  if (savedBack_ != kWhiteRgb) SetBackRgb(&savedBack_);
}

Error ImagingTransfer::Prepare(const BandGeometry& band, PixelFormat format, ColorTableHandle colors) {
  // The field shares its bits with the mark, so a longer row would run into it.
  if (band.rowBytes > kRowBytesMask) return Error::kBadParameter;
  const int16_t depth = static_cast<int16_t>(band.depth);
  const bool isIndexed = depth <= 8;
  source_ = {
      .rowBytes = static_cast<uint16_t>(band.rowBytes | kPixelMapMark),
      .bounds = RectOfSize((*params_.description)->width, 0),
      .version = kPixelsFixed,
      .horizontalResolution = kScreenResolution,
      .verticalResolution = kScreenResolution,
      .pixelType = isIndexed ? kIndexedPixels : kDirectPixels,
      .pixelSize = depth,
      .componentCount = static_cast<int16_t>(isIndexed     ? 1
                                             : depth == 32 ? 4
                                                           : 3),
      .componentSize = static_cast<int16_t>(isIndexed     ? depth
                                            : depth == 16 ? 5
                                                          : 8),
      .pixelFormat = format,
      .colorTable = colors,
  };
  from_ = band.source;
  to_ = band.destination;

  if (params_.maskRegion || !params_.maskBits) return Error::kNone;
  maskFromBits_.Reset(AllocEmptyRegion());
  if (!maskFromBits_) return Error::kOutOfMemory;
  TRY(RegionFromBitImage(maskFromBits_.Get(), params_.maskBits));
  // The region has the coordinates of the bits: with bounds at (0, 0) and a destination at (40,
  // 20), it moves by 40 and 20.
  const Point shift = params_.destinationRect.TopLeft() - params_.maskBits->bounds.TopLeft();
  OffsetRegionBy(maskFromBits_.Get(), shift.h, shift.v);
  return Error::kNone;
}

void ImagingTransfer::Draw(const uint8_t* frame) {
  source_.baseAddress = const_cast<uint8_t*>(frame);
  // Prepare left the bounds without height; they now reach the last row that is read.
  source_.bounds.bottom = from_.bottom;
  TransferPixelsBetweenMaps(AsBitMap(&source_), AsBitMap(&destination_), &from_, &to_, mode_,
                            maskFromBits_ ? maskFromBits_.Get() : params_.maskRegion);
}

}  // namespace hvml::codecs
