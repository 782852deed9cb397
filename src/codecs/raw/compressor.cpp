#include "codecs/raw/compressor.h"

#include <cstring>

#include "codecs/common/band.h"
#include "codecs/common/pixel_map_access.h"
#include "codecs/raw/band_geometry.h"
#include "codecs/raw/blitters/selection.h"
#include "hvml/bit_transfer.h"
#include "support/fixed_point.h"
#include "support/geometry.h"

namespace hvml::codecs {

struct RawCompressor::Band {
  PixelMapRecord source;  ///< From the byte that holds the band's first pixel.
  int firstColumn;        ///< That pixel's place in the byte.
  int width;
  int lines;
  int rowBytes;
  int usedBytes;  ///< Those of a row that hold nothing but pixels.
  int16_t mode;
  BlitRoutine blitter;
};

namespace {

/// The source's bounds say where the band lies among the pixels at its base address.
PixelMapRecord StartingAtBand(PixelMapRecord map, int columns, int lines) {
  map.baseAddress += map.bounds.top * map.RowBytes() + (map.bounds.left * map.pixelSize >> 3);
  map.bounds = RectOfSize(columns, lines);
  map.rowBytes |= kPixelMapMark;
  return map;
}

}  // namespace

Error RawCompressor::Prepare(CompressParams& params) {
  const PixelMapRecord& source = params.source;
  const bool packsTo24 = SelectBlitter({
      .from = FormatOfDepth(source.pixelSize),
      .to = PixelFormat::kRgb,
      .hostDrawn = IsHostDrawn(source),
  });
  *params.capabilities = {
      .flags = params.capabilities->flags | kCapabilityAnyAlignment,
      .wantedDepth = (*params.description)->depth == 24 && !packsTo24 ? int16_t{32} : source.pixelSize,
      .bandHeight = 1,
      .bandIncrement = 1,
  };
  world_.Reset();  // The image may have other colours.
  return Error::kNone;
}

Error RawCompressor::Compress(CompressParams& params) {
  if (params.previous.baseAddress) return Error::kBadParameter;
  const Error result = Store(params);
  ReportProgress(params.progress, ProgressMessage::kClose);
  return result;
}

Error RawCompressor::Store(CompressParams& params) {
  TRY(ReportProgress(params.progress, ProgressMessage::kOpen));
  const ImageDescription image = **params.description;
  const int32_t frameBytes = TRY(RawImageBytes(image.width, image.height, image.depth));
  const int depth = BitsOfDepth(image.depth);
  if (params.firstLine < 0 || params.firstLine > params.endLine || params.source.pixelSize <= 0) {
    return Error::kBadParameter;
  }

  Band band = {
      .firstColumn = (params.source.bounds.left * params.source.pixelSize & 7) / params.source.pixelSize,
      .width = image.width,
      .lines = std::max(std::min<int>(params.endLine, image.height) - params.firstLine, 0),
      .rowBytes = static_cast<int>(RawRowBytes(image.width, depth)),
      .usedBytes = image.width * depth / 8,
      .mode = params.spatialQuality > kQualityNormal ? kModeDitherFlag : kModeCopy,
  };
  band.source = StartingAtBand(params.source, band.firstColumn + band.width, band.lines);
  // A flush routine takes the frame a row at a time from the caller's buffer.
  if (params.flush && params.dataSize < band.rowBytes) return Error::kCodecDataFlow;

  TRY(ReadyWorld(params, band.rowBytes));
  {
    WorldScope scope(world_.Get());
    band.blitter = ChooseBlitter(params, band.mode);
    TRY(StoreRows(params, band));
  }

  params.dataSize = band.lines * band.rowBytes;
  if (params.conditions & kBandIsLast) {
    (*params.description)->dataSize = frameBytes;
    params.similarity = 0;
  }
  return Error::kNone;
}

Error RawCompressor::StoreRows(CompressParams& params, const Band& band) {
  const int rowsAtOnce = params.flush || params.progress ? 1 : band.lines;
  for (int row = 0; row < band.lines; row += rowsAtOnce) {
    Convert(band, row, rowsAtOnce, params.data);
    TRY(FlushData(params.flush, params.data, band.rowBytes));
    if (!params.flush) params.data += rowsAtOnce * band.rowBytes;
    TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(row + 1, band.lines)));
  }
  return Error::kNone;
}

void RawCompressor::Convert(const Band& band, int firstRow, int rows, uint8_t* output) {
  for (int y = 0; y < rows; ++y) {
    std::memset(output + y * band.rowBytes + band.usedBytes, 0, band.rowBytes - band.usedBytes);
  }

  if (band.blitter) {
    return band.blitter({
        .source = AddressOfPixel(band.source, PointAt(0, firstRow)),
        .sourceRowBytes = band.source.RowBytes(),
        .sourceColumns = band.width,
        .sourceRows = rows,
        .destination = output,
        .destinationRowBytes = band.rowBytes,
        .width = band.width,
        .rows = rows,
        .indexEntries = indexTable_.Entries(),
    });
  }

  PixelMapRecord* destination = *world_.Get()->pixelMap;
  destination->baseAddress = output;
  const Rect to = RectOfSize(band.width, rows);
  const Rect from = Offset(to, band.firstColumn, firstRow);
  TransferPixelsBetweenMaps(AsBitMap(&band.source), AsBitMap(destination), &from, &to, band.mode, nullptr);
}

BlitRoutine RawCompressor::ChooseBlitter(const CompressParams& params, int mode) {
  const PixelMapRecord& source = params.source;
  const PixelFormat stored = FormatOfDepth((*params.description)->depth);
  const BlitRoutine blitter = SelectBlitter({
      .from = FormatOf(source),
      .to = stored,
      .mode = source.pixelSize == 32 && stored == PixelFormat::kB555 ? mode : kModeCopy,
      .hostDrawn = IsHostDrawn(source),
  });
  if (!blitter || stored != PixelFormat::kIndexed8) return blitter;

  // The imaging layer chooses indices with more care.
  if (params.spatialQuality > kQualityNormal) return nullptr;
  const Error acquired = indexTable_.Acquire(source.pixelSize == 8 ? source.colorTable : nullptr);
  return !Failed(acquired) && indexTable_.Entries() ? blitter : nullptr;
}

Error RawCompressor::ReadyWorld(const CompressParams& params, int rowBytes) {
  const ImageDescription image = **params.description;
  const int depth = BitsOfDepth(image.depth);
  const Rect bounds = RectOfSize(image.width, image.height);
  if (rowBytes > kRowBytesMask) return Error::kBadParameter;
  if (world_) {
    const PixelMapRecord& pixels = **world_.Get()->pixelMap;
    if (pixels.bounds == bounds && pixels.pixelSize == depth) return Error::kNone;
  }

  ImageColors colors;
  if (depth <= 8) {
    TRY(colors.Update(params.description));
    if (!colors.Table()) colors.UseStandard(image.depth);
    if (!colors.Table()) return Error::kOutOfMemory;
  }
  TRY(MakeOffscreenWorldOnBuffer(world_.Out(), FormatOfDepth(depth), &bounds, colors.Table(), nullptr, 0, params.data));
  (*world_.Get()->pixelMap)->rowBytes = static_cast<uint16_t>(rowBytes | kPixelMapMark);
  return Error::kNone;
}

}  // namespace hvml::codecs
