/*
 * Puts a host's questions to a codec opened for the purpose. The functions that open one rely on
 * TRY to return the first error, and their local OpenedCodec closes the codec on the way out
 * unless the host lent it. Two of the compressor questions first settle on a depth the codec
 * supports, while the sequence question takes everything from the open sequence.
 * MeasureImageSimilarity lets the codec answer first and falls back on CompareImageWithData, which
 * decodes the image into a temporary world and compares pixels itself.
 */
#include "compression/queries/queries.h"

#include "compression/descriptions/descriptions.h"
#include "compression/manager/progress_choice.h"
#include "compression/one_shot/decompressing.h"
#include "compression/queries/similarity.h"
#include "compression/search/codec_search.h"
#include "compression/sequences/sequence.h"
#include "compression/sequences/worlds.h"
#include "compression/transfer/codec_maps.h"
#include "hvml/codecs.h"
#include "imaging/color/color_tables.h"
#include "imaging/ports/pixel_maps.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

// The codec type is read from the description's header, so a description that ViewOf rejects ends
// the query before any codec is opened.
Result<OpenedCodec> OpenDecompressorFor(ImageDescriptionHandle description) {
  return OpenCodec(kFirstCodec, {TRY(ViewOf(description)).Header().codecType, CodecSide::kDecompressor});
}

// A depth of 0 asks for the source's own pixel size. PickCodecDepth answers 0 both when the codec
// cannot be described and when it supports no suitable depth, and either case becomes
// kBadParameter here.
Result<int16_t> DepthToAskAbout(const OpenedCodec& compressor, FourCc codecType, int16_t depth, PixelMapHandle source) {
  const int16_t picked = PickCodecDepth(compressor.Get(), codecType, depth, source ? (*source)->pixelSize : 0);
  if (picked == 0) return Error::kBadParameter;
  return picked;
}

// With neither a rectangle nor a map the result is an empty rectangle.
Rect RectOrBounds(const Rect* rect, PixelMapHandle map) { return rect ? *rect : map ? (*map)->bounds : Rect{}; }

// The corner is in the map's own coordinates, so the bounds' origin is taken off. With bounds
// starting at top 10 and left 20, the corner v 12, h 25 gives the address two rows past the base
// and a first column of 5. The column stays a count of pixels because a pixel of fewer than 8 bits
// need not start on a byte.
PixelRows RowsOf(const PixelMapRecord& map, Point corner) {
  const uint8_t* firstRow = map.baseAddress + (corner.v - map.bounds.top) * map.RowBytes();
  return {LayoutOf(map), firstRow, map.RowBytes(), corner.h - map.bounds.left};
}

}  // namespace

Error QueryCompressionCost(PixelMapHandle source, const Rect* rect, int16_t depth, FourCc codecType, CodecChoice codec,
                           CodecQuality* spatialQuality, CodecQuality* temporalQuality, uint32_t* time) {
  const OpenedCodec compressor = TRY(OpenCodec(codec, {codecType, CodecSide::kCompressor}));
  depth = TRY(DepthToAskAbout(compressor, codecType, depth, source));

  const Rect area = RectOrBounds(rect, source);
  // These locals take the place of result pointers that the host left null, so the codec is handed
  // somewhere to write in every case.
  CodecQuality spatial = kQualityNormal;
  CodecQuality temporal = kQualityNormal;
  uint32_t milliseconds = 0;
  // The codec sees a null rectangle only when there is neither a rectangle nor a source to take
  // bounds from.
  return EstimateCompression(compressor.Get(), source, rect || source ? &area : nullptr, depth,
                             spatialQuality ? spatialQuality : &spatial, temporalQuality ? temporalQuality : &temporal,
                             time ? time : &milliseconds);
}

Error QueryMaxCompressedSize(PixelMapHandle source, const Rect* rect, int16_t depth, CodecQuality quality,
                             FourCc codecType, CodecChoice codec, int32_t* size) {
  // The source is required here, whereas QueryCompressionCost goes on without one.
  if (!source || !size) return Error::kBadParameter;
  const OpenedCodec compressor = TRY(OpenCodec(codec, {codecType, CodecSide::kCompressor}));
  depth = TRY(DepthToAskAbout(compressor, codecType, depth, source));
  const Rect area = RectOrBounds(rect, source);
  return MaxCompressedSize(compressor.Get(), source, &area, depth, quality, size);
}

Error QueryMaxSizeWithSources(SequenceId sequence, PixelMapHandle source, int32_t* size) {
  if (!IsOpenSequence(sequence) || !size) return Error::kBadParameter;
  // Takes the first compressor found for the sequence's type. The depth is the one stored in the
  // sequence and is not matched against the codec's abilities again.
  const OpenedCodec compressor = TRY(OpenCodec(kFirstCodec, {sequence->codecType, CodecSide::kCompressor}));
  return MaxCompressedSizeWithSources(compressor.Get(), source, &sequence->sourceRect, sequence->depth,
                                      sequence->compressing.spatialQuality, sequence->sources.first, size);
}

Error MeasureCompressedImageSize(ImageDescriptionHandle description, const uint8_t* data, int32_t bufferSize,
                                 const DataLoadingRecord* dataLoading, int32_t* size) {
  if (!data || !size) return Error::kBadParameter;
  const OpenedCodec decompressor = TRY(OpenDecompressorFor(description));
  return MeasureCompressedImage(decompressor.Get(), description, data, bufferSize, dataLoading, size);
}

Error TrimCompressedImageData(ImageDescriptionHandle description, const uint8_t* input, int32_t inputSize,
                              const DataLoadingRecord* dataLoading, uint8_t* output, int32_t outputSize,
                              const FlushRecord* flush, Rect* rect, const ProgressRecord* progress) {
  if (!input || !output || !rect) return Error::kBadParameter;
  const OpenedCodec decompressor = TRY(OpenDecompressorFor(description));
  const ProgressChoice choice(progress);
  return TrimCompressedImage(decompressor.Get(), description, input, inputSize, dataLoading, output, outputSize, flush,
                             rect, choice.Get());
}

Error MeasureImageSimilarity(PixelMapHandle pixels, const Rect* rect, ImageDescriptionHandle description,
                             const uint8_t* data, Fixed* similarity) {
  if (!pixels || !data || !similarity) return Error::kBadParameter;
  const OpenedCodec decompressor = TRY(OpenDecompressorFor(description));
  const Rect area = RectOrBounds(rect, pixels);
  const Error answer = MeasureSimilarity(decompressor.Get(), pixels, &area, description, data, similarity);
  // Only an answer that the codec lacks this call leads on to the comparison below. Success and
  // every other error go back to the host unchanged.
  if (answer != Error::kCodecUnimplemented && answer != Error::kBadSelector) return answer;
  return CompareImageWithData(pixels, &area, description, data, similarity, decompressor.Get());
}

// The rectangle must be given and lie inside the map's bounds. It selects both the part of the
// compressed image to decode and the pixels to compare, so the two have to share one coordinate
// system.
Error CompareImageWithData(PixelMapHandle pixels, const Rect* rect, ImageDescriptionHandle description,
                           const uint8_t* data, Fixed* similarity, ComponentInstance decompressor) {
  if (!pixels || !rect || !data || !similarity) return Error::kBadParameter;
  *similarity = 0;
  CodecInfoRecord info;
  // The record is not read afterwards; the call only establishes that the instance answers as a
  // codec.
  if (Failed(DescribeCodec(decompressor, &info))) return Error::kNoCodec;

  const CodecMap map(**pixels);
  // The comparison reads pixels straight through the base address, so the map needs a real one,
  // and a rectangle outside the bounds would send RowsOf beyond the rows.
  const bool isInMemory = map->baseAddress && map->baseAddress != imaging::HostDrawnBase();
  if (!isInMemory || !Contains(map->bounds, *rect)) return Error::kBadParameter;

  OwnedWorld decoded;
  // The world copies the depth and colours of the given map because SimilarityOf reads both images
  // at one depth and through one colour table. It is only as large as the rectangle, with its
  // origin at 0, 0.
  const WorldRequest request = {.width = rect->Width(),
                                .rows = rect->Height(),
                                .depth = map->pixelSize,
                                .colors = map->colorTable,
                                .isTemporary = true};
  TRY(MakeOrUpdateSequenceWorld(*decoded.Out(), request));
  const PixelMapHandle decodedMap = decoded.Get()->pixelMap;
  {
    // The decoded world is current only inside this block, so the previous one is back before the
    // comparison starts.
    WorldScope scope(decoded.Get());
    // Cleared so that a cancellation left over from earlier work is not taken for one of this
    // decoding.
    gGlobals.progressCancelled = false;
    const ImageToDraw image = {description, data, decompressor, kQualityNormal};
    TRY(DecompressIntoCurrentWorld(image, *rect, RectOfSize(rect->Width(), rect->Height())));
  }

  *similarity = SimilarityOf(RowsOf(*map, rect->TopLeft()), RowsOf(**decodedMap, {}), rect->Width(), rect->Height(),
                             imaging::EntriesOf((*decodedMap)->colorTable));
  return Error::kNone;
}

}  // namespace hvml::compression
