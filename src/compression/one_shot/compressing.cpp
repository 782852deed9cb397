/*
 * Compresses one image, either from a pixel map or from data that another codec made. Both ways
 * open a compressor, set up a temporary sequence for it and pass that on to the frame code.
 * Recompression has no pixel buffer here: it describes the image with an empty map and supplies a
 * callback that decompresses on request. A file-level pointer tells the callback which image is
 * meant, so it works only while that compression runs.
 */
#include "compression/one_shot/compressing.h"

#include "compression/compressing/compress_frame.h"
#include "compression/descriptions/descriptions.h"
#include "compression/manager/progress_choice.h"
#include "compression/one_shot/decompressing.h"
#include "compression/search/codec_search.h"
#include "compression/sequences/frame_routing.h"
#include "core/memory/memory.h"
#include "hvml/codecs.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

/// The source of the recompression that is under way.
const ImageToDraw* gRecompressing = nullptr;

/// Gives a temporary sequence its compressor, and the depth that this takes.
Error UseCompressor(Sequence& sequence, const OpenedCodec& compressor, int16_t depth, int16_t sourceDepth) {
  UseOnlyCodec(sequence, compressor.Get(), true);
  // The codec may settle on a depth other than the one asked for, and later steps must use
  // sequence.depth. A result of 0 means that no depth fits.
  sequence.depth = PickCodecDepth(compressor.Get(), sequence.codecType, depth, sourceDepth);
  return sequence.depth != 0 ? Error::kNone : Error::kBadParameter;
}

/// For a source of its own type, one that can do so without further loss is preferred.
Result<OpenedCodec> OpenRecompressor(CodecChoice codec, FourCc codecType, FourCc sourceType) {
  if (codecType == sourceType) {
    // A failure here is not reported, because any compressor of the type will do as the second
    // choice.
    if (auto opened = OpenCodec(codec, {codecType, CodecSide::kCompressor, kCodecRecompresses})) return opened;
  }
  return OpenCodec(codec, {codecType, CodecSide::kCompressor});
}

/// A map of the image as it would be when decompressed, without any pixels.
PixelMapRecord MapWithoutPixels(const ImageDescription& image, ColorTableHandle colors) {
  PixelMapRecord map = {.colorTable = colors};
  // A depth with the gray bias is brought down to its plain bit count first, because the map's
  // layout is described in real bits.
  const int depth = BitsOfDepth(image.depth);
  imaging::DescribePixels(map, RectOfSize(image.width, image.height), depth, FormatOfDepth(depth));
  map.baseAddress = nullptr;
  // Only the mark is set and the row length is 0: code that looks at the map still takes it for a
  // pixel map, yet finds no rows to read.
  map.rowBytes = kPixelMapMark;
  map.version = kPixelsFixed;
  map.horizontalResolution = image.horizontalResolution;
  map.verticalResolution = image.verticalResolution;
  if (depth == 32) map.componentCount = 4;
  return map;
}

}  // namespace

Error CompressImageData(PixelMapHandle source, const Rect* sourceRect, CodecQuality quality, FourCc codecType,
                        ImageDescriptionHandle description, uint8_t* data) {
  // Depth 0 leaves the choice to PickCodecDepth, and a buffer size of 0 without a flush record
  // means no size limit.
  return CompressImageDataFull(source, sourceRect, 0, quality, codecType, kFirstCodec, nullptr, 0, 0, nullptr, nullptr,
                               description, data);
}

Error CompressImageDataFull(PixelMapHandle source, const Rect* sourceRect, int16_t depth, CodecQuality quality,
                            FourCc codecType, CodecChoice codec, ColorTableHandle colors, uint16_t callerFlags,
                            int32_t bufferSize, const FlushRecord* flush, const ProgressRecord* progress,
                            ImageDescriptionHandle description, uint8_t* data) {
  if (!source || !description || !data) return Error::kBadParameter;
  const uint32_t wantedFlags = callerFlags & kCallerWantsRecompression ? kCodecRecompresses : 0;
  // The compressor is declared before the sequence that uses it, so it is closed only after the
  // sequence has been destroyed.
  const OpenedCodec compressor = TRY(OpenCodec(codec, {codecType, CodecSide::kCompressor, wantedFlags}));

  constexpr SequenceKind kKind = SequenceKind::kCompressImageWithProgress;
  TemporarySequence sequence(kKind, codecType);
  TRY(UseCompressor(*sequence, compressor, depth, (*source)->pixelSize));
  TRY(UseCurrentWorld(*sequence));
  sequence->description = description;
  sequence->callerFlags = callerFlags;
  sequence->sourceRect = sourceRect ? *sourceRect : (*source)->bounds;
  // With a flush record the buffer size is taken as given, even 0. Without one, 4096 is a limit of
  // 4096 bytes, while 0 or less means no limit.
  sequence->dataSizeLimit = flush || bufferSize > 0 ? bufferSize : kNoSizeLimit;
  sequence->compressing.spatialQuality = quality;
  sequence->compressing.sourceColorTable = colors;
  if (flush) sequence->compressing.flush = *flush;

  // This must outlive the draw: the call state points at its record, and its destructor closes the
  // progress instance.
  const ProgressChoice choice(progress);
  const SequenceCallState call = {.progress = choice.Get()};
  return PrepareSequenceDraw(&call, kKind, &*sequence, nullptr, &sequence->sourceRect, source, data,
                             kRouteToEachDevice | kRouteToDeepestDevice);
}

Error RecompressImage(ImageDescriptionHandle sourceDescription, const uint8_t* sourceData, int16_t depth,
                      ColorTableHandle colors, CodecQuality accuracy, CodecQuality quality, FourCc codecType,
                      CodecChoice codec, ImageDescriptionHandle description, uint8_t* data) {
  imaging::SetImagingError(Error::kNone);
  if (!sourceData || !description || !data) return Error::kBadParameter;
  const ImageDescription image = TRY(ViewOf(sourceDescription)).Header();
  // The two descriptions may be one handle.
  const OwnedHandleTo<ImageDescription> original(memory::CopyHandle(sourceDescription).As<ImageDescription>());
  // The copy keeps the source description intact while the compressor fills in the new one.
  if (!original) return Error::kOutOfMemory;

  const OpenedCodec decompressor = TRY(OpenCodec(kFirstCodec, {image.codecType, CodecSide::kDecompressor}));
  const OpenedCodec compressor = TRY(OpenRecompressor(codec, codecType, image.codecType));

  OwnedColorTable imageColors;
  // The image's own colours are looked up only if the caller gave none. They serve the map alone;
  // the sequence is told just of the caller's table.
  if (!colors) GetDescriptionColorTable(original.Get(), imageColors.Out());
  PixelMapRecord map = MapWithoutPixels(image, colors ? colors : imageColors.Get());
  // A handle is a pointer to a master pointer, so this local lets the map on the stack be passed
  // where a handle is wanted. It holds only within this call.
  PixelMapRecord* mapMaster = &map;

  TemporarySequence sequence(SequenceKind::kRecompressImage, codecType);
  TRY(UseCompressor(*sequence, compressor, depth, map.pixelSize));
  sequence->description = description;
  sequence->sourceRect = map.bounds;
  sequence->compressing.spatialQuality = quality;
  sequence->compressing.sourceColorTable = colors;
  // The bound depends on the depth, so it can be asked for only after UseCompressor has chosen
  // one.
  TRY(MaxCompressedSize(compressor.Get(), &mapMaster, &map.bounds, sequence->depth, quality, &sequence->dataSizeLimit));

  const ImageToDraw source = {original.Get(), sourceData, decompressor.Get(), accuracy};
  // From here the callback can find the source. The pointer refers to a local, so it must not stay
  // set after this function returns.
  ScopedValue recompressing(gRecompressing, &source);
  // No ProgressChoice is made on this path, so a cancellation left over from earlier work has to
  // be cleared by hand.
  gGlobals.progressCancelled = false;
  return CompressImage(*sequence, map, data, nullptr, nullptr, DecompressWithSharedParams);
}

Error DecompressWithSharedParams(const Rect* sourceRect, const Rect* destinationRect) {
  // A null source pointer means that no recompression is under way, and there is nothing to draw.
  if (!gRecompressing || !sourceRect || !destinationRect) return Error::kBadParameter;
  return DecompressIntoCurrentWorld(*gRecompressing, *sourceRect, *destinationRect);
}

}  // namespace hvml::compression
