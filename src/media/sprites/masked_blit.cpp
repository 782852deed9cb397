/*
 * Draws raw pixels or one colour through a decompression sequence that has the grid's mask
 * attached as a data source. Open describes the source world's pixels, opens the sequence and
 * attaches the mask; Copy and Fill then differ only in the bytes and flags that they hand to Draw.
 * Open must succeed before either is called.
 */
#include "media/sprites/masked_blit.h"

namespace hvml::sprites {
namespace {

Result<OwnedHandleTo<ImageDescription>> DescribeForBlit(OffscreenWorld world) {
  OwnedHandleTo<ImageDescription> description;
  TRY(MakeDescriptionForPixMap(world->pixelMap, description.Out()));

  ImageDescription& image = **description.Get();
  // The real pixel format moves into the extension, since the codec type must now name the blit
  // codec.
  const BlitFormatExtension format = {std::exchange(image.codecType, kBlitCodecType), image.depth};
  OwnedHandle extension;
  TRY(HandleFromBytes(&format, extension.Out(), sizeof format));
  TRY(AddDescriptionExtension(description.Get(), extension.Get(), kBlitFormatExtension));
  return description;
}

}  // namespace

Error MaskedBlit::Open(OffscreenWorld source, ColorDrawingPort* destination, const TransformMatrix3x3* matrix,
                       const CellGrid& grid) {
  constexpr int32_t kInputNumber = 1;
  source_ = source;
  const OwnedHandleTo<ImageDescription> description = TRY(DescribeForBlit(source));
  TRY(OpenDecompressionSequence(sequence_.Out(), description.Get(), destination, nullptr, nullptr, matrix,
                                kModeCopy | kModeDitherFlag, nullptr, 0, kQualityNormal, ComponentId::kNone));

  const BlitMaskDescription layout = grid.Layout();
  TRY(HandleFromBytes(&layout, maskLayout_.Out(), sizeof layout));
  TRY(NewSequenceDataSource(Sequence(), &mask_, kBlitMaskSource, kInputNumber, maskLayout_.Get(), nullptr, nullptr));
  return SetDataSourceData(mask_, grid.Mask().data(), grid.Mask().size());
}

Error MaskedBlit::Copy(uint16_t callerFlags, uint16_t* outFlags) const {
  const PixelMapRecord& map = **source_->pixelMap;
  return Draw(map.baseAddress, map.bounds.Height() * map.RowBytes(), callerFlags, outFlags);
}

Error MaskedBlit::Fill(const RgbColor& color) const { return Draw(&color, sizeof color, 0, nullptr); }

Error MaskedBlit::Draw(const void* data, int32_t size, uint16_t callerFlags, uint16_t* outFlags) const {
  // The grid changes its rows in place, at the address given in Open, so each draw has to announce
  // new contents.
  MarkDataSourceChanged(mask_);
  return DecompressNextFrameTimed(Sequence(), static_cast<const uint8_t*>(data), size, callerFlags, outFlags, nullptr,
                                  nullptr);
}

}  // namespace hvml::sprites
