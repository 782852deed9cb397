/*
 * Turns a request to compress a frame into one job for an Encoder. Prepare comes first: it asks
 * for 32-bit source pixels, padded to whole blocks and in a single band, and makes the encoder,
 * without which Compress answers kBadParameter. Compress then gathers the images, palette,
 * qualities and data rate into a FrameTask, has it written to the caller's buffer, and reports the
 * size and similarity back through the parameters.
 */
#include "codecs/cvid/compressor.h"

#include "codecs/common/band.h"
#include "codecs/common/color_tables.h"
#include "codecs/common/pixel_map_access.h"

namespace hvml::codecs::cvid {
namespace {

// An empty side still gets one whole block. With blocks of 4, 10 pixels need 2 more, 12 need none
// and 0 need 4.
int16_t PaddingOf(int pixels) {
  return static_cast<int16_t>(pixels == 0 ? kBlockSide : RoundedUpToBlocks(pixels) - pixels);
}

// Nothing for a map without pixels or not in kArgb. Compress refuses such a source, but takes such
// a previous image to mean that no block may be skipped.
std::optional<Image> ImageIn(const PixelMapRecord& map, const ImageDescription& image) {
  if (!map.baseAddress || FormatOf(map) != PixelFormat::kArgb) return std::nullopt;
  const ptrdiff_t rowBytes = map.RowBytes();
  return Image{map.baseAddress + map.bounds.top * rowBytes + map.bounds.left * 4, rowBytes, image.width, image.height};
}

Result<Buffer<uint32_t>> PaletteOf(ImageDescriptionHandle description) {
  Buffer<uint32_t> palette;
  ImageColors colors;
  if ((*description)->depth == 8) TRY(colors.Update(description));
  if (!colors.Table()) return palette;
  for (const auto& entry : (*colors.Table())->Entries()) {
    // The size is tested before the push, so entries beyond kCodebookEntries are passed over and
    // do not count as a failure.
    if (palette.size() < kCodebookEntries && !palette.Push(ArgbOf(entry.rgb))) return Error::kOutOfMemory;
  }
  return palette;
}

}  // namespace

Error Compressor::Prepare(CompressParams& params) {
  const ImageDescription image = **params.description;
  const auto wholeFrame = static_cast<int16_t>(image.height + PaddingOf(image.height));
  *params.capabilities = {.flags = params.capabilities->flags,
                          .wantedDepth = 32,
                          .extraColumns = PaddingOf(image.width),
                          .extraRows = PaddingOf(image.height),
                          .bandHeight = wholeFrame,
                          .bandIncrement = wholeFrame};
  // An encoder that is already there is kept when Prepare is called again.
  if (!encoder_) encoder_.Reset(NewObject<Encoder>());
  return encoder_ ? Error::kNone : Error::kOutOfMemory;
}

Error Compressor::Compress(CompressParams& params) {
  const ImageDescription image = **params.description;
  const std::optional<Image> source = ImageIn(params.source, image), previous = ImageIn(params.previous, image);
  if (!encoder_ || !source || !params.data) return Error::kBadParameter;
  const int64_t most = std::min<int64_t>(MostBytesOfFrame(image.width, image.height), INT32_MAX);
  // The frame is flushed in one piece after it is written, so the buffer must have room for the
  // largest possible one.
  if (params.flush && most > params.dataSize) return Error::kCodecDataFlow;

  const Buffer<uint32_t> palette = TRY(PaletteOf(params.description));
  const auto quality = [](CodecQuality given) { return static_cast<int>(std::min(given, kQualityLossless)); };
  const FrameTask task = {.source = *source,
                          .previous = previous ? &*previous : nullptr,
                          .depth = image.depth,
                          .palette = palette,
                          .qualities = {quality(params.spatialQuality), quality(params.temporalQuality)},
                          .rate = params.dataRate ? *params.dataRate : DataRateRecord{},
                          .progress = params.progress};
  const size_t room = params.dataSize > 0 ? params.dataSize : most;
  const Encoder::Outcome outcome = TRY(encoder_.Get()->Write(task, {params.data, room}));
  // A failed flush returns before the description gets the new size.
  TRY(FlushData(params.flush, params.data, outcome.size));

  (*params.description)->dataSize = outcome.size;
  params.data += outcome.size;
  params.similarity = outcome.similarity * kFixedOne;
  return Error::kNone;
}

}  // namespace hvml::codecs::cvid
