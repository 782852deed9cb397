/*
 * Packs 32-bit ARGB rows into the YUV format one row at a time, either into a buffer for the whole
 * frame or through a flush callback that takes each row as it is made. Prepare asks for the source
 * layout that WriteBand relies on. The byte count runs across the bands of a frame, so bands must
 * come in order from first to last.
 */
#include "codecs/yuv/compressor.h"

#include "codecs/common/band.h"
#include "codecs/common/pixel_map_access.h"
#include "codecs/yuv/rows.h"
#include "support/fixed_point.h"

namespace hvml::codecs::yuv {

Error Compressor::Prepare(CompressParams& params) {
  const ImageDescription& image = **params.description;
  if (image.depth != 16 && image.depth != 24) return Error::kCodecCannotDo;
  *params.capabilities = {.flags = params.capabilities->flags,
                          .wantedDepth = 32,
                          .extraColumns = static_cast<int16_t>(image.width & 1),
                          .bandHeight = 1,
                          .bandIncrement = 1};
  return Error::kNone;
}

Error Compressor::Compress(CompressParams& params) {
  ReportProgress(params.progress, ProgressMessage::kOpen);
  const Error result = WriteBand(params);
  ReportProgress(params.progress, ProgressMessage::kClose);
  return result;
}

Error Compressor::WriteBand(CompressParams& params) {
  const PixelMapRecord& source = params.source;
  if (FormatOf(source) != PixelFormat::kArgb) return Error::kCodecFailed;
  const int width = (*params.description)->width, rowBytes = RowBytesOf(width);
  const int rows = params.endLine - params.firstLine;
  const int64_t needed = params.flush ? rowBytes : int64_t{params.endLine} * rowBytes;
  if (params.firstLine < 0 || ((params.flush || params.dataSize > 0) && params.dataSize < needed))
    return Error::kCodecDataFlow;
  if (params.conditions & kBandIsFirst) frameBytes_ = 0;

  for (int row = 0; row < rows; ++row) {
    // The source map starts at the band's first line, while the unflushed output is placed by the
    // line's number in the frame.
    const uint8_t* pixels = source.baseAddress + (source.bounds.top + row) * source.RowBytes() + source.bounds.left * 4;
    uint8_t* out = params.flush ? params.data : params.data + (params.firstLine + row) * rowBytes;
    EncodeRow(pixels, width, out);
    frameBytes_ += rowBytes;
    TRY(FlushData(params.flush, out, rowBytes));
    TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(row, rows)));
  }

  if (params.conditions & kBandIsLast) {
    (*params.description)->dataSize = frameBytes_;
    params.similarity = 0;
  }
  return Error::kNone;
}

}  // namespace hvml::codecs::yuv
