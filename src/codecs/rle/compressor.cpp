/*
 * Turns bands of pixels into run-length coded frames, with the encoder writing lines and the
 * output object collecting the bytes. Compress reports progress around WriteBand, which does the
 * work. The first band of a frame resets the output, stores an image map if there is a usable one
 * and starts the encoder; the last one ends the lines and works out the similarity. Bands must
 * therefore come in order, as the byte and unit counts carry over between calls. A frame that
 * arrives whole can leave out unchanged lines at its top and bottom, while any other has all its
 * lines written.
 */
#include "codecs/rle/compressor.h"

#include <optional>

#include "codecs/common/pixel_map_access.h"
#include "support/fixed_point.h"

namespace hvml::codecs::rle {
namespace {

constexpr int kChunkHeaderBytes = 8;
// Four bytes for flags and length and two for the header field; the line range, when present, adds
// four 16-bit numbers.
constexpr int kHeaderBytes = 6;

Rows RowsOf(const PixelMapRecord& map) {
  // Counts in bytes: a left edge of 3 with 16-bit pixels gives 48 >> 3, or 6 bytes into the row.
  const ptrdiff_t offset = map.bounds.top * map.RowBytes() + (map.bounds.left * map.pixelSize >> 3);
  return {map.baseAddress + offset, map.RowBytes(), FormatOf(map)};
}

// Gives null for an empty list or one without a map. Only the first map counts, even if it proves
// unusable and another follows.
const SequenceDataSource* FindImageMap(const SequenceDataSource* source) {
  while (source && source->type != kImageMap) source = source->next;
  return source;
}

struct ImageMap {
  Layout layout;
  int height;
  Rows rows;
};

/// Only a whole, uncompressed 8-bit map is stored.
std::optional<ImageMap> UsableImageMap(const SequenceDataSource* sources) {
  const SequenceDataSource* source = FindImageMap(sources);
  // The description must be long enough before it is read as an ImageDescription.
  if (!source || !source->data || BytesOf(source->description).size() < sizeof(ImageDescription)) return std::nullopt;
  const ImageDescription& image = *source->description.Data<ImageDescription>();
  if (image.codecType != kRawCodecType || image.depth != 8 || image.width <= 0 || image.height <= 0)
    return std::nullopt;

  // The row length is derived from the total: 1000 bytes in 10 rows give 100 each, enough for a
  // width of up to 100. A source size of 0 or less is not taken as cut short.
  const uint32_t rowBytes = image.dataSize / image.height;
  const bool isCut = source->dataSize > 0 && static_cast<uint32_t>(source->dataSize) < rowBytes * image.height;
  if (rowBytes < static_cast<uint32_t>(image.width) || rowBytes > INT32_MAX || isCut) return std::nullopt;
  return ImageMap{*Layout::Of(image.depth, image.width),
                  image.height,
                  {const_cast<uint8_t*>(source->data), static_cast<int>(rowBytes), PixelFormat::kIndexed8}};
}

void WriteHeader(ByteWriter& out, int startLine, int lineCount, int width = 0) {
  out.U32(0);  // The flags and the length are known only at the end.
  out.U16(lineCount > 0 ? kExtensionBytes : 0);
  if (lineCount == 0) return;
  for (const int field : {startLine, 0, lineCount, width}) out.U16(static_cast<uint16_t>(field));
}

/// From 0 for a frame that is all new to 255 for one without a change.
Fixed SimilarityOf(int64_t unchangedUnits, int64_t units) {
  // Also keeps a frame without units from dividing by zero. Otherwise 50 unchanged units of 100
  // give 127, all 100 give 255, and 1 of 1000 is raised from -1 to 1, so that some likeness never
  // reads as none.
  if (unchangedUnits <= 0) return 0;
  return static_cast<Fixed>(std::max<int64_t>(unchangedUnits * 256 / units - 1, 1) * kFixedOne);
}

}  // namespace

Result<int32_t> MaxFrameBytes(const Rect& rect, int depthNumber, const SequenceDataSource* sources) {
  const Layout layout = TRY(Layout::Of(depthNumber, rect.Width()));
  const int height = std::max(rect.Height(), 0);
  // Callers are used to this figure, which is enough for all but unusual images.
  int64_t customary = (int64_t{layout.width * layout.depth + 15} / 8 + 16) * height;
  // The bound that the layout gives for coded lines; the larger of the two figures is returned.
  // For 100 pixels of 8 bits and 10 rows the customary one is (101 + 16) * 10 = 1170. It doubles
  // for any image map, usable or not.
  int64_t most = layout.MostBytesOfFrame(height);
  if (FindImageMap(sources)) customary *= 2;
  if (const auto map = UsableImageMap(sources)) most += kChunkHeaderBytes + map->layout.MostBytesOfFrame(map->height);

  if (std::max(most, customary) > INT32_MAX) return Error::kBadParameter;
  return static_cast<int32_t>(std::max(most, customary));
}

Error Compressor::Prepare(CompressParams& params) {
  // Pixels of depth 24 are asked for in 32 bits, while the description keeps its 24.
  const int16_t depth = (*params.description)->depth;
  *params.capabilities = {.flags = params.capabilities->flags | kCapabilityUpdatesPrevious,
                          .wantedDepth = depth == 24 ? int16_t{32} : depth,
                          .bandHeight = 1,
                          .bandIncrement = 1};
  return Error::kNone;
}

Error Compressor::Compress(CompressParams& params) {
  TRY(ReportProgress(params.progress, ProgressMessage::kOpen));
  // The result is held back so that the closing report is made after a failure too. The outcome of
  // that report is ignored.
  const Error result = WriteBand(params);
  ReportProgress(params.progress, ProgressMessage::kClose);
  return result;
}

Error Compressor::WriteBand(CompressParams& params) {
  const ImageDescription image = **params.description;
  const Layout layout = TRY(Layout::Of(image.depth, image.width));
  const bool isFirst = params.conditions & kBandIsFirst;
  if (isFirst) output_.BeginFrame();
  TRY(output_.BeginBand(params, std::max<size_t>(layout.MostBytesOfLine(), kHeaderBytes)));
  // Taken before BeginFrame, so that the image map and the header count towards the band's size.
  const size_t sizeBefore = output_.Size();
  if (isFirst) TRY(BeginFrame(params, layout));

  const Rows source = RowsOf(params.source);
  const bool isKeyFrame = params.temporalQuality == 0 || !params.previous.baseAddress;
  // A key frame lets the source stand in for the previous rows, just so that the format check
  // below passes; the encoder is given null.
  const Rows previousRows = isKeyFrame ? source : RowsOf(params.previous);
  const Rows* previous = isKeyFrame ? nullptr : &previousRows;
  if (!encoder_.Reads(source.format) || !encoder_.Reads(previousRows.format)) return Error::kBadParameter;

  const int lines = std::min<int>(params.endLine, image.height) - params.firstLine;
  // Trimming needs every line at hand before the header is written, so the frame must come in one
  // band, with nobody waiting for partial output or progress.
  const bool isWhole = isFirst && lines == image.height && !params.flush && !params.progress;
  if (isWhole) {
    WriteChangedLines(source, previous, lines);
  } else {
    if (isFirst) WriteHeader(output_.Writer(), 0, 0);
    TRY(WriteEveryLine(params, source, previous, lines));
  }

  const bool isLast = isWhole || (params.conditions & kBandIsLast);
  // A frame has one end mark, after its last band.
  if (isLast) encoder_.WriteEndOfLines(output_.Writer());
  // The chunk bytes tell how much image map precedes the frame.
  TRY(output_.EndBand(isKeyFrame && !params.flush ? kKeyFrameFlag : 0, chunkBytes_));
  if (!params.flush) params.dataSize = static_cast<int32_t>(output_.Size() - sizeBefore);
  if (isLast) {
    // The coded units add up over all bands, so the comparison makes sense only at the last.
    const int64_t units = int64_t{layout.Units()} * image.height;
    params.similarity = SimilarityOf(units - codedUnits_, units);
    (*params.description)->dataSize = output_.Size();
  }
  return Error::kNone;
}

Error Compressor::BeginFrame(const CompressParams& params, const Layout& layout) {
  // The map uses the same encoder, so it must be finished before Start sets the frame's own layout
  // and thresholds.
  if (!params.flush) TRY(WriteImageMap(params.sources));
  // Measured between map and header: the size of the map's chunk, or 0 without one.
  chunkBytes_ = output_.Size();
  codedUnits_ = 0;
  return encoder_.Start({
      .layout = layout,
      .spatialThreshold = ThresholdFor(params.spatialQuality, layout.depth),
      .temporalThreshold = ThresholdFor(params.temporalQuality, layout.depth),
      .updatesPrevious = (params.callerFlags & (kCallerKeepsPreviousSource | kCallerKeepsPreviousDecoded)) != 0,
  });
}

Error Compressor::WriteImageMap(const SequenceDataSource* sources) {
  const std::optional<ImageMap> map = UsableImageMap(sources);
  if (!map) return Error::kNone;
  TRY(encoder_.Start({.layout = map->layout}));

  ByteWriter& out = output_.Writer();
  out.U32(0);
  out.Little<FourCc>(kImageMap);
  WriteHeader(out, 0, map->height, map->layout.width);
  for (int row = 0; row < map->height; ++row) encoder_.WriteLine(out, map->rows, nullptr, row);
  encoder_.WriteEndOfLines(out);

  // Length and flags share one 32-bit word, so a longer chunk would spill into the flags.
  if (out.Size() > kFrameLengthBits) return Error::kBadParameter;
  // The outer length counts from the start of the chunk, the inner one from behind its 8-byte
  // header: 108 bytes in all are written as 108 and 100.
  out.Patch<uint32_t>(0, uint32_t{kChunkFlag} << kFrameFlagsShift | out.Size());
  out.Patch<uint32_t>(kChunkHeaderBytes,
                      uint32_t{kKeyFrameFlag} << kFrameFlagsShift | (out.Size() - kChunkHeaderBytes));
  return Error::kNone;
}

void Compressor::WriteChangedLines(const Rows& source, const Rows* previous, int height) {
  int first = 0, end = height;
  while (previous && first < end && encoder_.IsUnchanged(source, *previous, first)) ++first;
  while (previous && first < end && encoder_.IsUnchanged(source, *previous, end - 1)) --end;

  WriteHeader(output_.Writer(), first, end - first);
  for (int row = first; row < end; ++row) codedUnits_ += encoder_.WriteLine(output_.Writer(), source, previous, row);
}

Error Compressor::WriteEveryLine(const CompressParams& params, const Rows& source, const Rows* previous, int lines) {
  // Passes on what BeginFrame and the header left, so that from here on no more than one line is
  // waiting at a time, as the room requested in WriteBand allows.
  TRY(output_.HandOver());
  for (int row = 0; row < lines; ++row) {
    codedUnits_ += encoder_.WriteLine(output_.Writer(), source, previous, row);
    TRY(output_.HandOver());
    // Rows count from the start of the band, so row 5 of 20 reports a quarter. An error from the
    // callback stops the band.
    if (params.flush) TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(row, lines)));
  }
  return Error::kNone;
}

}  // namespace hvml::codecs::rle
